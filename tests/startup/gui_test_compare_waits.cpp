// SPDX-License-Identifier: GPL-2.0-or-later
// Compare... while the driver takes its time: a driver that holds its answer to a request for a
// function's whole space until the test lets it go. The window goes on meanwhile (its events are
// handled, the button cannot be pressed again), the comparison comes once the driver answers,
// and a sheet closed while the driver is held ends cleanly, without the comparison.

#include "tests/startup/startup_fixture.h"

#include "browser/bus_save.h"
#include "browser/compare_session.h"
#include "browser/device_page.h"
#include "ui/file_dialog.h"
#include "ui/property_sheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace startuptest;

namespace {

constexpr int kCompareButton = 1052;
constexpr int kPollMs = 5;
// A window that never handles its events again cannot let the driver go: after this long the
// driver is let go from another thread, and the test fails instead of waiting for ever.
constexpr std::chrono::seconds kReleaseBound{10};

// The file whose existence holds the driver, and the one the driver writes once it holds.
class DriverHold {
public:
    explicit DriverHold(const std::filesystem::path& folder)
        : m_hold(folder / "hold"), m_held(folder / "hold.held"), m_env("SLOTWEAVE_TEST_HOLD_FILE", m_hold.string())
    {
    }
    ~DriverHold()
    {
        release();
        if (m_bound.joinable())
            m_bound.join();
    }

    void hold()
    {
        std::ofstream(m_hold).put('\n');
        m_bound = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (!m_released.wait_for(lock, kReleaseBound, [this] { return m_done; }))
                std::filesystem::remove(m_hold);
        });
    }
    [[nodiscard]] bool held() const { return std::filesystem::exists(m_held) && std::filesystem::exists(m_hold); }
    void release()
    {
        std::filesystem::remove(m_hold);
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_released.notify_all();
    }

private:
    std::filesystem::path m_hold;
    std::filesystem::path m_held;
    testsupport::ScopedEnv m_env;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_done = false;
    std::thread m_bound;
};

// The sheet's bus as it is now, saved to `path`, to compare it with.
void SaveSheetBus(ui::PropertySheet& sheet, const std::string& path)
{
    std::vector<browser::SavedRecord> records;
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        ui::PropertyPage* page = sheet.GetPage(i);
        if (page != nullptr && page->IsKindOf(&PCIData::runtimeClass))
            records.push_back({static_cast<PCIData*>(page)->m_record, static_cast<PCIData*>(page)->m_recordBytes});
    }
    ASSERT_EQ(records.size(), 3u);
    const auto failure = browser::WriteSavedBus(path, records);
    ASSERT_FALSE(failure) << *failure;
}

// Clicks Compare... and picks `path` in its file dialog.
void CompareWith(QAbstractButton& button, const std::string& path)
{
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(files != nullptr && files->objectName() == ui::FileDialog::kObjectName);
        files->selectFile(QString::fromStdString(path));
        QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
    });
    button.click();
}

class CompareWaits : public StartupRunTest {};

TEST_F(CompareWaits, TheWindowGoesOnWhileTheDriverIsHeldAndTheComparisonComesOnceItAnswers)
{
    DriverHold hold(m_home.path());
    rememberDriverPath(driverImage("test_held_space.sys"));
    const std::string saved = (m_home.path() / "before.txt").string();

    const RunResult result = run({}, {}, [&](CSlotweaveDlg& sheet) {
        SaveSheetBus(sheet, saved);
        auto* button = qobject_cast<QAbstractButton*>(sheet.GetPage(0)->GetDlgItem(kCompareButton)->widget());
        ASSERT_NE(button, nullptr);

        bool seenHeld = false;
        bool enabledWhileHeld = true;
        bool handledWhileHeld = false;
        QTimer watch;
        watch.setInterval(kPollMs);
        QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
            if (seenHeld || !hold.held())
                return;
            seenHeld = true;
            enabledWhileHeld = button->isEnabled();
            // An event posted now is handled while the driver still holds its answer.
            QTimer::singleShot(0, &watch, [&] {
                handledWhileHeld = hold.held();
                hold.release();
            });
        });
        watch.start();
        hold.hold();
        CompareWith(*button, saved);
        watch.stop();

        EXPECT_TRUE(seenHeld) << "the driver was never held";
        EXPECT_TRUE(handledWhileHeld) << "no event was handled while the driver was held";
        EXPECT_FALSE(enabledWhileHeld);
        // The comparison came: the bus equals the one saved a moment ago.
        const browser::BusComparison* comparison = browser::SheetComparison(sheet);
        ASSERT_NE(comparison, nullptr);
        EXPECT_EQ(comparison->shownCount(), 3u);
        EXPECT_TRUE(comparison->result().onlyInA.empty());
        EXPECT_EQ(button->text().toStdString(), "End Co&mpare");
        EXPECT_TRUE(button->isEnabled());
    });
    EXPECT_TRUE(result.sheetShown);
    EXPECT_EQ(result.errorBox, "");
}

TEST_F(CompareWaits, ClosingTheSheetWhileTheDriverIsHeldEndsCleanlyWithoutTheComparison)
{
    DriverHold hold(m_home.path());
    rememberDriverPath(driverImage("test_held_space.sys"));
    const std::string saved = (m_home.path() / "before.txt").string();
    bool closedWhileHeld = false;

    const RunResult result = run({}, {}, [&](CSlotweaveDlg& sheet) {
        SaveSheetBus(sheet, saved);
        auto* button = qobject_cast<QAbstractButton*>(sheet.GetPage(0)->GetDlgItem(kCompareButton)->widget());
        ASSERT_NE(button, nullptr);

        QTimer watch;
        watch.setInterval(kPollMs);
        QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
            if (closedWhileHeld || !hold.held())
                return;
            closedWhileHeld = true;
            QTest::keyClick(sheet.widget(), Qt::Key_Escape);
        });
        watch.start();
        hold.hold();
        CompareWith(*button, saved);
        watch.stop();

        // Back at once, though the driver still holds its answer.
        EXPECT_TRUE(hold.held());
        EXPECT_FALSE(sheet.widget()->isVisible());
        EXPECT_EQ(browser::SheetComparison(sheet), nullptr);
        EXPECT_EQ(button->text().toStdString(), "Co&mpare...");
        hold.release();
    });
    EXPECT_TRUE(closedWhileHeld);
    EXPECT_TRUE(result.sheetShown);
    EXPECT_EQ(result.errorBox, "");
    EXPECT_TRUE(result.servicesAfter.empty());
}

} // namespace
