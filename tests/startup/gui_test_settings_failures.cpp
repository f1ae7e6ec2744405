// SPDX-License-Identifier: GPL-2.0-or-later
// The driver path as a setting, on real SQLite files: whenever it could not be stored or read, or
// its file had to be made afresh, the error box says so, instead of passing it over in silence.

#include "tests/startup/startup_fixture.h"

#include "platform/registry.h"
#include "platform/win32_errors.h"
#include "tests/registry/registry_test_env.h"

#include <QLineEdit>
#include <QTest>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>

#include <sqlite3.h>

using namespace startuptest;

namespace {

constexpr unsigned kNotStored = 340;
constexpr unsigned kNotRead = 341;
constexpr unsigned kRenewed = 342;

// Another program holding the settings database locked for as long as the object lives.
class LockedDatabase {
public:
    explicit LockedDatabase(const std::string& file)
    {
        if (sqlite3_open(file.c_str(), &m_db) == SQLITE_OK)
            m_locked = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~LockedDatabase()
    {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    LockedDatabase(const LockedDatabase&) = delete;
    LockedDatabase& operator=(const LockedDatabase&) = delete;
    bool locked() const { return m_locked; }

private:
    sqlite3* m_db = nullptr;
    bool m_locked = false;
};

class SettingsFailure : public StartupRunTest {
protected:
    std::string databaseFile() const { return win32::RegUserDatabaseFile(); }
    // The box names the settings file by its base name; its description has the whole path.
    std::string databaseName() const { return std::filesystem::path(databaseFile()).filename().string(); }
    startup::BoxText lockedDetail() const
    {
        return {databaseName() + " is kept locked by another program",
                databaseFile() + " is kept locked by another program"};
    }

    static void type(CPCIStartup& dialog, const std::string& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(1044)->widget());
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(text));
    }
    static void clickChange(CPCIStartup& dialog)
    {
        ASSERT_TRUE(dialog.GetDlgItem(1045)->IsWindowEnabled());
        QTest::mouseClick(dialog.GetDlgItem(1045)->widget(), Qt::LeftButton);
    }
};

TEST_F(SettingsFailure, ChangeRefusesAPathThatCouldNotBeReadBack)
{
    rememberDriverPath(driverImage("test_one_record.sys"));
    std::filesystem::path folder = m_home.path();
    while (folder.string().size() < 260)
        folder /= std::string(40, 'd');
    std::filesystem::create_directories(folder);
    const std::string longPath = (folder / "test_no_record.sys").string();
    std::filesystem::copy_file(testsupport::ImageFile("test_no_record.sys"), longPath);

    std::string box;
    run({}, [&](CPCIStartup& dialog) {
        type(dialog, longPath);
        clickChange(dialog);
        box = dialog.GetDlgItemText(1004);
    });
    EXPECT_EQ(box, CPCIStartup::ComposeReport(win32::ERROR_FILENAME_EXCED_RANGE, kNotStored,
                                              "The path has " + std::to_string(longPath.size()) +
                                                  " bytes; at most 255 can be stored"));
    EXPECT_EQ(rememberedDriverPath(), driverImage("test_one_record.sys")) << "the old path stays";
}

TEST_F(SettingsFailure, ChangeIntoALockedDatabaseSaysSo)
{
    rememberDriverPath(driverImage("test_one_record.sys"));
    const std::string typed = driverImage("test_no_record.sys");
    startup::BoxText box;
    run({}, [&](CPCIStartup& dialog) {
        const LockedDatabase lock(databaseFile());
        ASSERT_TRUE(lock.locked());
        type(dialog, typed);
        clickChange(dialog);
        box = {dialog.GetDlgItemText(1004), dialog.GetDlgItem(1004)->GetExplanation()};
    });
    EXPECT_EQ(box, CPCIStartup::ComposeReport(win32::ERROR_BUSY, kNotStored, lockedDetail()));
    EXPECT_EQ(rememberedDriverPath(), driverImage("test_one_record.sys"));
}

TEST_F(SettingsFailure, ChangeIntoAReadOnlyFolderSaysWhy)
{
    rememberDriverPath(driverImage("test_one_record.sys"));
    const std::string typed = driverImage("test_no_record.sys");
    std::string box;
    bool active = false;
    run({}, [&](CPCIStartup& dialog) {
        // The journal cannot be made beside the database, so nothing can be written.
        const regtest::ReadOnlyFolder readOnly(std::filesystem::path(databaseFile()).parent_path());
        active = readOnly.active();
        type(dialog, typed);
        clickChange(dialog);
        box = dialog.GetDlgItemText(1004);
    });
    if (!active)
        GTEST_SKIP() << "no way to make a folder read-only here";
    const std::string first = "The driver path could not be stored\r\n";
    ASSERT_EQ(box.rfind(first, 0), 0u) << box;
    EXPECT_NE(box.find("\r\n" + databaseName()), std::string::npos) << box;
    EXPECT_EQ(rememberedDriverPath(), driverImage("test_one_record.sys"));
}

// The run stores the path it installed from after every install; where the settings may only be
// read and already hold that path, that store changes nothing and is no failure to report.
TEST_F(SettingsFailure, ARunInAReadOnlyFolderThatHoldsThePathReportsNothing)
{
    const std::string driver = driverImage("test_one_record.sys");
    rememberDriverPath(driver);
    RunResult result;
    {
        const regtest::ReadOnlyFolder readOnly(std::filesystem::path(databaseFile()).parent_path());
        if (!readOnly.active())
            GTEST_SKIP() << "no way to make a folder read-only here";
        result = run();
    }
    EXPECT_EQ(result.errorBox, "");
    EXPECT_EQ(result.pathEdit, driver);
    EXPECT_EQ(rememberedDriverPath(), driver);
}

// A disk without room: files may not grow past 1 KB while Change writes, so the journal of the
// write cannot be made.
TEST_F(SettingsFailure, ChangeOnAFullDiskSaysSo)
{
    rememberDriverPath(driverImage("test_one_record.sys"));
    const std::string typed = driverImage("test_no_record.sys");
    startup::BoxText box;
    run({}, [&](CPCIStartup& dialog) {
        type(dialog, typed);
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit full{1024, before.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
        clickChange(dialog);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        box = {dialog.GetDlgItemText(1004), dialog.GetDlgItem(1004)->GetExplanation()};
    });
    EXPECT_EQ(box, CPCIStartup::ComposeReport(win32::ERROR_DISK_FULL, kNotStored,
                                              startup::BoxText(databaseName(), databaseFile())));
    EXPECT_EQ(rememberedDriverPath(), driverImage("test_one_record.sys"));
}

// The run on a saved bus with the driver found under its default name, as a user starts it.
class SettingsAtStart : public SettingsFailure {
protected:
    RunResult runWithTheDefaultDriver()
    {
        testsupport::ScopedEnv dump("CFGSNAP_DUMP", dataFile("machine_kvm_xxx.txt"));
        driverImage("CFGSNAP.sys");
        testsupport::ScopedCurrentDir here(m_home.path());
        return run();
    }
};

TEST_F(SettingsAtStart, ADamagedDatabaseIsMovedAsideAndTheUserTold)
{
    const std::string garbage(8192, 'G');
    regtest::WriteFile(databaseFile(), garbage);
    (void)win32::RegTakeMovedAsideDatabase();

    const RunResult result = runWithTheDefaultDriver();

    std::vector<std::filesystem::path> moved;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(databaseFile()).parent_path()))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos)
            moved.push_back(entry.path());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(regtest::ReadFile(moved[0]), garbage) << "the user keeps the old file";
    const startup::BoxText report = CPCIStartup::ComposeReport(
        win32::ERROR_BADDB, kRenewed,
        startup::BoxText("Kept as " + moved[0].filename().string(), "Kept as " + moved[0].string()));
    EXPECT_EQ(result.errorBox, report.shown);
    EXPECT_EQ(result.errorBoxExplanation, report.full);
    EXPECT_EQ(result.ticks, kAllSteps);
    EXPECT_EQ(rememberedDriverPath(), "CFGSNAP.sys") << "the new database holds what the run stored";
}

TEST_F(SettingsAtStart, ALockedDatabaseGivesTheDefaultAndTheUserTold)
{
    rememberDriverPath("/somewhere/else/CFGSNAP.sys");
    RunResult result;
    {
        const LockedDatabase lock(databaseFile());
        ASSERT_TRUE(lock.locked());
        result = runWithTheDefaultDriver();
    }
    const startup::BoxText report = CPCIStartup::ComposeReport(win32::ERROR_BUSY, kNotRead, lockedDetail());
    EXPECT_EQ(result.errorBox, report.shown);
    EXPECT_EQ(result.errorBoxExplanation, report.full);
    EXPECT_EQ(result.pathEdit, "CFGSNAP.sys");
    EXPECT_EQ(result.ticks, kAllSteps);
    EXPECT_EQ(rememberedDriverPath(), "/somewhere/else/CFGSNAP.sys") << "nothing was written over it";
}

} // namespace
