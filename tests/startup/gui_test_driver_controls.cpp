// SPDX-License-Identifier: GPL-2.0-or-later
// The "Driver" controls after the run: a typed path is checked at once, Change stores exactly
// the typed text for the next start, and Browse proposes the default name.

#include "tests/startup/startup_fixture.h"

#include "platform/win32_errors.h"
#include "startup/driver_path_check_testing.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace startuptest;

namespace {

class DriverControls : public StartupRunTest {
protected:
    DriverControls() { rememberDriverPath(driverImage("test_one_record.sys")); }

    // Types `text` into the path edit, replacing what it holds, as the user would.
    static void type(CPCIStartup& dialog, const std::string& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(1044)->widget());
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
    static bool changeEnabled(CPCIStartup& dialog) { return dialog.GetDlgItem(1045)->IsWindowEnabled() != 0; }
};

TEST_F(DriverControls, TypedPathsAreCheckedAsTheyAreTyped)
{
    const std::string textFile = (m_home.path() / "readme.sys").string();
    std::ofstream(textFile) << "text\n";
    const std::string good = driverImage("test_no_record.sys");

    struct Seen {
        std::string errorBox;
        bool change;
    };
    std::vector<Seen> seen;
    run({}, [&](CPCIStartup& dialog) {
        EXPECT_TRUE(dialog.GetDlgItem(1044)->IsWindowEnabled());
        EXPECT_TRUE(dialog.GetDlgItem(1046)->IsWindowEnabled());
        for (const std::string& path : {(m_home.path() / "nothing.sys").string(), textFile, good, std::string()}) {
            type(dialog, path);
            seen.push_back({dialog.GetDlgItemText(1004), changeEnabled(dialog)});
        }
    });

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].errorBox, "No file of this name");
    EXPECT_FALSE(seen[0].change);
    EXPECT_EQ(seen[1].errorBox, "File is not an executable file");
    EXPECT_FALSE(seen[1].change);
    EXPECT_EQ(seen[2].errorBox, "");
    EXPECT_TRUE(seen[2].change);
    EXPECT_EQ(seen[3].errorBox, "") << "an empty path is not checked";
    EXPECT_FALSE(seen[3].change);
}

TEST_F(DriverControls, FirstChangeOfThePathReplacesTheRunsReport)
{
    rememberDriverPath(driverImage("test_refuse_start.sys"));
    std::string before;
    std::string after;
    run({}, [&](CPCIStartup& dialog) {
        before = dialog.GetDlgItemText(1004);
        type(dialog, (m_home.path() / "nothing.sys").string());
        after = dialog.GetDlgItemText(1004);
    });
    EXPECT_EQ(before.rfind("Error starting PCI enumerator\r\n", 0), 0u);
    EXPECT_EQ(after, "No file of this name");
}

TEST_F(DriverControls, RamDiskIsNotValidToHoldADriver)
{
    if (!std::filesystem::is_directory("/dev/shm"))
        GTEST_SKIP() << "no tmpfs at /dev/shm";
    testsupport::TempDir scratch;
    const std::filesystem::path onShm = std::filesystem::path("/dev/shm") / scratch.path().filename();
    std::filesystem::create_directory(onShm);
    std::filesystem::copy_file(testsupport::ImageFile("test_one_record.sys"), onShm / "driver.sys");
    std::string shown;
    run({}, [&](CPCIStartup& dialog) {
        type(dialog, (onShm / "driver.sys").string());
        shown = dialog.GetDlgItemText(1004);
    });
    std::filesystem::remove_all(onShm);
    EXPECT_EQ(shown, "Drive is not valid to hold a device driver");
}

TEST_F(DriverControls, ChangeStoresExactlyTheTypedTextForTheNextStart)
{
    const std::string typed = driverImage("test_no_record.sys");
    run({}, [&](CPCIStartup& dialog) {
        type(dialog, typed);
        ASSERT_TRUE(changeEnabled(dialog));
        QTest::mouseClick(dialog.GetDlgItem(1045)->widget(), Qt::LeftButton);
    });
    EXPECT_EQ(rememberedDriverPath(), typed);

    // The next start installs from the stored path.
    const RunResult next = run();
    EXPECT_EQ(next.pathEdit, typed);
    EXPECT_EQ(next.errorBox.rfind("No PCI devices found", 0), 0u) << next.errorBox;
}

TEST_F(DriverControls, BrowseWithAnEmptyPathProposesTheDefaultAndCancelLeavesTheEdit)
{
    std::string afterCancel;
    RunResult result = run({}, [&](CPCIStartup& dialog) {
        type(dialog, "");
        answerFileDialog(std::nullopt);
        QTest::mouseClick(dialog.GetDlgItem(1046)->widget(), Qt::LeftButton);
        afterCancel = dialog.GetDlgItemText(1044);
    });
    ASSERT_EQ(result.fileDialogInitialNames.size(), 1u);
    EXPECT_EQ(std::filesystem::path(result.fileDialogInitialNames[0]).filename(), "CFGSNAP.sys");
    EXPECT_EQ(result.fileDialogNotes, std::vector<std::string>{""}) << "Browse was asked for: nothing to explain";
    EXPECT_EQ(afterCancel, "");
}

TEST_F(DriverControls, BrowsedFileIsShownAndChecked)
{
    const std::string chosen = driverImage("test_no_record.sys");
    std::string shown;
    bool change = false;
    run({}, [&](CPCIStartup& dialog) {
        answerFileDialog(chosen);
        QTest::mouseClick(dialog.GetDlgItem(1046)->widget(), Qt::LeftButton);
        shown = dialog.GetDlgItemText(1044);
        change = changeEnabled(dialog);
    });
    EXPECT_EQ(shown, chosen);
    EXPECT_TRUE(change);
}

// A file system that does not answer (a network mount whose server has gone) is made here by
// holding every check at its start.
TEST_F(DriverControls, AFileSystemThatDoesNotAnswerNeverHoldsTheDialog)
{
    const std::string good = driverImage("test_no_record.sys");
    const std::string missing = (m_home.path() / "nothing.sys").string();
    std::string whileHung;
    bool changeWhileHung = true;
    bool answered = false;
    std::string afterwards;
    bool changeAfterwards = false;
    std::string stale;
    run({}, [&](CPCIStartup& dialog) {
        {
            startup::testing::ScopedCheckGate gate;
            dialog.GetDlgItem(1044)->SetWindowText(good);
            // Back here although the check still hangs: refused for the step it is on.
            whileHung = dialog.GetDlgItemText(1004);
            changeWhileHung = changeEnabled(dialog);
            EXPECT_EQ(gate.waiting(), 1);
            gate.open();
            answered = QTest::qWaitFor([&] { return changeEnabled(dialog); }, 5000);
            afterwards = dialog.GetDlgItemText(1004);
            changeAfterwards = changeEnabled(dialog);
        }
        {
            // An answer that comes after the text has changed again is not shown.
            startup::testing::ScopedCheckGate gate;
            dialog.GetDlgItem(1044)->SetWindowText(good);
            dialog.GetDlgItem(1044)->SetWindowText(missing);
            gate.open();
            QTest::qWait(300);
            stale = dialog.GetDlgItemText(1004);
        }
    });
    EXPECT_EQ(whileHung, "No file of this name");
    EXPECT_FALSE(changeWhileHung);
    EXPECT_TRUE(answered) << "the late answer was not shown";
    EXPECT_EQ(afterwards, "");
    EXPECT_TRUE(changeAfterwards);
    EXPECT_EQ(stale, "No file of this name");
}

} // namespace

namespace {

// Typing along a dead mount leaves a hung check for each text typed; the valid build driver
// typed after them is checked as ever.
TEST_F(DriverControls, HungChecksHoldUpNoOtherPathsCheck)
{
    const std::string dead = (m_home.path() / "dead mount").string();
    const std::string good = driverImage("test_no_record.sys");
    std::string box;
    bool change = false;
    std::string late;
    bool changeLate = true;
    run({}, [&](CPCIStartup& dialog) {
        startup::testing::ScopedCheckGate gate(dead);
        for (int i = 0; i < 40; ++i)
            dialog.GetDlgItem(1044)->SetWindowText(dead + "/driver" + std::to_string(i) + ".sys");
        dialog.GetDlgItem(1044)->SetWindowText(good);
        box = dialog.GetDlgItemText(1004);
        change = changeEnabled(dialog);
        // The mount answers late, the edit holding one of its paths again: that path's answer.
        dialog.GetDlgItem(1044)->SetWindowText(dead + "/driver3.sys");
        gate.open();
        QTest::qWait(300);
        late = dialog.GetDlgItemText(1004);
        changeLate = changeEnabled(dialog);
    });
    EXPECT_EQ(box, "") << "the good driver was refused unchecked";
    EXPECT_TRUE(change);
    EXPECT_EQ(late, "No file of this name");
    EXPECT_FALSE(changeLate);
}

// A disk that spins up while the run starts: its answer comes after the short wait, well
// within the start's, and the remembered driver is installed with no file dialog.
TEST_F(DriverControls, AtStartASlowCheckIsWaitedForWithTheWindowAlive)
{
    using Clock = std::chrono::steady_clock;
    startup::testing::ScopedCheckGate gate(driverImage("test_one_record.sys"));
    std::thread spinUp([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        gate.open();
    });
    // A timer of the dialog's thread, as the desktop's requests are: it fires only while the
    // thread's events are taken.
    QObject context;
    QTimer probe;
    probe.setInterval(10);
    std::vector<Clock::time_point> fired;
    QObject::connect(&probe, &QTimer::timeout, &context, [&] { fired.push_back(Clock::now()); });
    Clock::time_point checkBegan;
    const RunResult result = run([&](int ticked) {
        if (ticked != 1034)
            return;
        checkBegan = Clock::now();
        probe.start();
    });
    probe.stop();
    spinUp.join();

    EXPECT_EQ(result.fileDialogNotes, std::vector<std::string>()) << "the file dialog opened";
    EXPECT_EQ(result.ticks, kAllSteps);
    EXPECT_EQ(result.errorBox, "");
    std::vector<Clock::time_point> during;
    for (const Clock::time_point at : fired)
        if (at > checkBegan + std::chrono::milliseconds(100) && at < checkBegan + std::chrono::milliseconds(1400))
            during.push_back(at);
    ASSERT_GT(during.size(), 10u) << "the dialog's events were not taken while the check was waited for";
    for (std::size_t i = 1; i < during.size(); ++i)
        EXPECT_LT(during[i] - during[i - 1], std::chrono::milliseconds(100));
}

// A check that never answers is waited for no longer than a driver start, and the file dialog
// that follows, and the report after it is cancelled, say so.
TEST_F(DriverControls, AtStartACheckThatNeverAnswersIsToldAsSuch)
{
    const std::string driver = driverImage("test_one_record.sys");
    startup::testing::ScopedCheckGate gate(driver);
    answerFileDialog(std::nullopt);
    const RunResult result = run();
    EXPECT_EQ(result.fileDialogNotes, std::vector<std::string>{"The file system did not answer in 10 s: " + driver});
    EXPECT_EQ(result.errorBox,
              report(105, win32::ERROR_FILE_NOT_FOUND, "test_one_record.sys: its file system was silent\r\nfor 10 s"));
    EXPECT_EQ(result.errorBoxExplanation,
              report(105, win32::ERROR_FILE_NOT_FOUND, driver + ": its file system was silent for 10 s"));
}

} // namespace
