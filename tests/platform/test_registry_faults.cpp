// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/registry.h"

#include "platform/win32_errors.h"
#include "tests/platform/registry_calls.h"
#include "tests/registry/registry_test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>
#include <sys/resource.h>

namespace {

using namespace win32;

using regtest::GetText;
using regtest::Read;
using regtest::SetText;

void RunSql(const std::filesystem::path& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string IntegrityOf(const std::filesystem::path& file)
{
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] != nullptr ? values[0] : "";
                return 0;
            },
            &result, nullptr);
    }
    sqlite3_close(db);
    return result;
}

struct BadFileCase {
    const char* name;
    std::function<void(const regtest::PrivateRegistry&)> make;
    DWORD expected;
};

class BadDatabaseFile : public ::testing::TestWithParam<BadFileCase> {
protected:
    regtest::PrivateRegistry m_registry;
};

// The files in the registry's folder other than the database itself.
std::vector<std::filesystem::path> OtherFiles(const regtest::PrivateRegistry& registry)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(registry.folder())) {
        if (entry.path() != registry.databaseFile())
            files.push_back(entry.path());
    }
    return files;
}

// Nothing could ever be stored in a damaged file, and the user cannot mend it from the program:
// the first call moves it aside whole, under a name that says so, and goes on with a new one.
TEST_P(BadDatabaseFile, IsMovedAsideWholeAndANewDatabaseTakesItsPlace)
{
    GetParam().make(m_registry);
    const std::string before = regtest::ReadFile(m_registry.databaseFile());
    (void)RegTakeMovedAsideDatabase();

    EXPECT_EQ(SetText("Software\\Orvane\\Slotweave", "new"), 0);
    EXPECT_EQ(GetText("Software\\Orvane\\Slotweave").text, "new");

    const auto others = OtherFiles(m_registry);
    ASSERT_EQ(others.size(), 1u);
    const std::string name = others[0].filename().string();
    EXPECT_EQ(name.rfind("registry.sqlite3.damaged-", 0), 0u) << name;
    EXPECT_EQ(regtest::ReadFile(others[0]), before) << "the old file is kept as it was";
    EXPECT_EQ(RegTakeMovedAsideDatabase(), others[0].string());
    EXPECT_EQ(RegTakeMovedAsideDatabase(), "") << "told once";
    EXPECT_EQ(IntegrityOf(m_registry.databaseFile()), "ok");
}

void MakeOursThenOverwritePageOne(const regtest::PrivateRegistry& registry)
{
    ASSERT_EQ(SetText("Software\\Orvane\\Slotweave", std::string(5000, 'v')), 0);
    std::string bytes = regtest::ReadFile(registry.databaseFile());
    ASSERT_GT(bytes.size(), 4096u);
    // Keep the 100-byte file header, so the file still claims to be ours, and wreck the schema page.
    for (std::size_t i = 100; i < 4096; ++i)
        bytes[i] = static_cast<char>(0xA5);
    regtest::WriteFile(registry.databaseFile(), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadDatabaseFile,
    ::testing::Values(BadFileCase{"NotADatabase",
                                  [](const auto& r) {
                                      regtest::WriteFile(r.databaseFile(), std::string(8192, 'T') + "\n");
                                  },
                                  ERROR_REGISTRY_CORRUPT},
                      BadFileCase{"CorruptSchemaPage", MakeOursThenOverwritePageOne, ERROR_REGISTRY_CORRUPT},
                      BadFileCase{"ForeignTables",
                                  [](const auto& r) {
                                      std::filesystem::create_directories(r.folder());
                                      RunSql(r.databaseFile(), "CREATE TABLE contacts(name TEXT); INSERT INTO contacts "
                                                               "VALUES ('somebody');");
                                  },
                                  ERROR_BADDB},
                      BadFileCase{"OtherApplication",
                                  [](const auto& r) {
                                      std::filesystem::create_directories(r.folder());
                                      RunSql(r.databaseFile(), "PRAGMA application_id = 42;");
                                  },
                                  ERROR_BADDB},
                      BadFileCase{"TruncatedToHalf",
                                  [](const auto& r) {
                                      ASSERT_EQ(SetText("Software\\Orvane\\Slotweave", std::string(20000, 'v')), 0);
                                      const std::string bytes = regtest::ReadFile(r.databaseFile());
                                      regtest::WriteFile(r.databaseFile(), bytes.substr(0, bytes.size() / 2));
                                  },
                                  ERROR_REGISTRY_CORRUPT},
                      BadFileCase{"EmptiedTablePages",
                                  [](const auto& r) {
                                      ASSERT_EQ(SetText("Software\\Orvane\\Slotweave", std::string(20000, 'v')), 0);
                                      const std::string bytes = regtest::ReadFile(r.databaseFile());
                                      regtest::WriteFile(r.databaseFile(),
                                                         bytes.substr(0, 100) + std::string(bytes.size() - 100, '\0'));
                                  },
                                  ERROR_REGISTRY_CORRUPT}),
    [](const auto& info) { return std::string(info.param.name); });

// A later version of the program may have laid the database out anew: its settings are not ours
// to move, so the calls fail and the file stays where it is.
TEST(RegistryDatabase, OneOfANewerLayoutIsLeftAlone)
{
    regtest::PrivateRegistry registry;
    ASSERT_EQ(SetText("Software\\X", "x"), 0);
    RunSql(registry.databaseFile(), "PRAGMA user_version = 7;");
    const std::string before = regtest::ReadFile(registry.databaseFile());

    EXPECT_EQ(SetText("Software\\Orvane\\Slotweave", "new"), static_cast<LONG>(ERROR_BADDB));
    EXPECT_EQ(GetText("Software").error, static_cast<LONG>(ERROR_BADDB));
    EXPECT_EQ(regtest::ReadFile(registry.databaseFile()), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(registry.folder()), {}), 1);
    EXPECT_EQ(RegTakeMovedAsideDatabase(), "");
}

TEST(RegistryFolder, AnUnusableFolderFailsAndCreatesNothing)
{
    regtest::PrivateRegistry registry;
    {
        // The configuration home is a file, so no folder can be made below it.
        const testsupport::TempDir other;
        regtest::WriteFile(other / "file", "x");
        const testsupport::ScopedEnv config("XDG_CONFIG_HOME", (other / "file").string());
        EXPECT_EQ(SetText("Software", "x"), static_cast<LONG>(ERROR_PATH_NOT_FOUND));
        EXPECT_EQ(GetText("Software").error, static_cast<LONG>(ERROR_PATH_NOT_FOUND));
    }
    std::filesystem::create_directories(registry.databaseFile());
    EXPECT_EQ(SetText("Software", "x"), static_cast<LONG>(ERROR_CANTOPEN)) << "the database is a folder";
}

TEST(RegistryFolder, ReadOnlyFolderReadsWhatIsThereAndWritesNothing)
{
    regtest::PrivateRegistry registry;
    ASSERT_EQ(SetText("Software\\Kept", "kept"), 0);
    const std::string before = regtest::ReadFile(registry.databaseFile());
    {
        const regtest::ReadOnlyFolder readOnly(registry.folder());
        if (!readOnly.active())
            GTEST_SKIP() << "no way to make a folder read-only here";
        EXPECT_EQ(GetText("Software\\Kept").text, "kept");
        EXPECT_EQ(SetText("Software\\Kept", "changed"), static_cast<LONG>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(SetText("Software\\New", "new"), static_cast<LONG>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(GetText("Software\\Kept").text, "kept");
    }
    EXPECT_EQ(regtest::ReadFile(registry.databaseFile()), before);
}

// A write of what is already stored changes nothing, so it needs no right to write: a read-only
// folder must not turn it into a failure the user is told about on every run.
TEST(RegistryFolder, ReadOnlyFolderTakesAWriteOfTheValueItAlreadyHolds)
{
    regtest::PrivateRegistry registry;
    ASSERT_EQ(SetText("Software\\Kept", "kept"), 0);
    const std::string before = regtest::ReadFile(registry.databaseFile());
    {
        const regtest::ReadOnlyFolder readOnly(registry.folder());
        if (!readOnly.active())
            GTEST_SKIP() << "no way to make a folder read-only here";
        EXPECT_EQ(SetText("Software\\Kept", "kept"), 0);
        EXPECT_EQ(SetText("software\\KEPT", "kept"), 0) << "names compare without regard to case";
        // Equal means the same type and the same bytes: one byte more, or another type, is a change.
        EXPECT_EQ(SetText("Software\\Kept", std::string("kept\0", 5)), static_cast<LONG>(ERROR_ACCESS_DENIED));
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Kept", &key), 0);
        EXPECT_EQ(RegSetValueExA(key, "Text", 0, REG_BINARY, reinterpret_cast<const BYTE*>("kept"), 4),
                  static_cast<LONG>(ERROR_ACCESS_DENIED));
        RegCloseKey(key);
        EXPECT_EQ(GetText("Software\\Kept").text, "kept");
    }
    EXPECT_EQ(regtest::ReadFile(registry.databaseFile()), before);
}

TEST(RegistryFolder, ReadOnlyFolderWithoutDatabaseFailsWithAccessDenied)
{
    regtest::PrivateRegistry registry;
    std::filesystem::create_directories(registry.folder());
    const regtest::ReadOnlyFolder readOnly(registry.folder());
    if (!readOnly.active())
        GTEST_SKIP() << "no way to make a folder read-only here";
    EXPECT_EQ(GetText("Software").error, static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(SetText("Software", "x"), static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(std::filesystem::exists(registry.databaseFile()));
}

TEST(RegistryFolder, UnreadableDatabaseFailsWithAccessDenied)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    regtest::PrivateRegistry registry;
    ASSERT_EQ(SetText("Software\\Kept", "kept"), 0);
    std::filesystem::permissions(registry.databaseFile(), std::filesystem::perms::none);
    EXPECT_EQ(GetText("Software\\Kept").error, static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(SetText("Software\\Kept", "x"), static_cast<LONG>(ERROR_ACCESS_DENIED));
    std::filesystem::permissions(registry.databaseFile(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(GetText("Software\\Kept").text, "kept");
}

TEST(RegistryWrites, DiskFullHalfwayKeepsThePreviousValueWhole)
{
    regtest::PrivateRegistry registry;
    ASSERT_EQ(SetText("Software\\Orvane\\Slotweave", "first"), 0);
    const auto size = std::filesystem::file_size(registry.databaseFile());

    // The child may grow files only a little beyond the database's size, so writing two megabytes
    // runs out of room part of the way through.
    const int result = regtest::RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{size + 64 * 1024, size + 64 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 100;
        return static_cast<int>(SetText("Software\\Orvane\\Slotweave", std::string(2 * 1024 * 1024, 'x')));
    });
    EXPECT_EQ(result, static_cast<int>(ERROR_DISK_FULL));

    EXPECT_EQ(GetText("Software\\Orvane\\Slotweave").text, "first");
    EXPECT_EQ(IntegrityOf(registry.databaseFile()), "ok");
    EXPECT_EQ(SetText("Software\\Orvane\\Slotweave", "second"), 0) << "the database still takes writes";
    EXPECT_EQ(GetText("Software\\Orvane\\Slotweave").text, "second");
}

TEST(RegistryWrites, ProcessKilledWhileWritingLeavesOneWholeValue)
{
    regtest::PrivateRegistry registry;
    const std::string a(1 << 20, 'a');
    const std::string b(1 << 20, 'b');
    ASSERT_EQ(SetText("Software\\Big", a), 0);

    for (int round = 0; round < 6; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(ready[0]);
            bool signalled = false;
            for (int i = 0;; ++i) {
                if (SetText("Software\\Big", (i % 2) != 0 ? b : a) != 0)
                    _exit(1);
                if (!signalled) {
                    signalled = write(ready[1], "r", 1) == 1;
                }
            }
        }
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + 7 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";

        const Read value = GetText("Software\\Big");
        ASSERT_EQ(value.error, 0);
        EXPECT_TRUE(value.text == a || value.text == b) << "round " << round << ": " << value.text.size() << " bytes";
    }
    EXPECT_EQ(IntegrityOf(registry.databaseFile()), "ok");
}

TEST(RegistryWrites, TwoProcessesWritingAtOnceBothSucceedAndOneTextRemains)
{
    regtest::PrivateRegistry registry; // no database yet: both also race to create it
    const std::string texts[2] = {std::string(64 * 1024, 'a'), std::string(64 * 1024, 'b')};
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
        children[i] = fork();
        if (children[i] == 0) {
            close(go[1]);
            char byte = 0;
            if (read(go[0], &byte, 1) != 0)
                _exit(100);
            for (int n = 0; n < 25; ++n) {
                if (SetText("Software\\Orvane\\Slotweave", texts[i]) != 0)
                    _exit(1);
            }
            _exit(0);
        }
    }
    close(go[0]);
    close(go[1]); // both children read end-of-file and start together
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed under contention";
    }
    const Read value = GetText("Software\\Orvane\\Slotweave");
    EXPECT_EQ(value.error, 0);
    EXPECT_TRUE(value.text == texts[0] || value.text == texts[1]) << value.text.size() << " bytes";
}

// The first writes of many processes race to lay out the new database too.
TEST(RegistryWrites, TwelveProcessesMakingTheirFirstWritesAtOnceAllSucceed)
{
    regtest::PrivateRegistry registry;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 12; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            close(go[1]);
            char byte = 0;
            if (read(go[0], &byte, 1) != 0)
                _exit(100);
            for (int n = 0; n < 10; ++n) {
                if (SetText("Software\\Orvane\\Slotweave", "writer " + std::to_string(i)) != 0)
                    _exit(1);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    close(go[0]);
    close(go[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed under contention";
    }
    const Read value = GetText("Software\\Orvane\\Slotweave");
    EXPECT_EQ(value.error, 0);
    EXPECT_EQ(value.text.rfind("writer ", 0), 0u) << value.text;
    EXPECT_EQ(IntegrityOf(registry.databaseFile()), "ok");
}

// Another program keeping the database locked makes the calls fail with ERROR_BUSY instead of
// hanging; once the lock is gone they work again.
TEST(RegistryDatabase, ALockedDatabaseFailsWithBusyUntilItIsFree)
{
    regtest::PrivateRegistry registry;
    ASSERT_EQ(SetText("Software\\Orvane\\Slotweave", "stored"), 0);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(registry.databaseFile().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_EQ(GetText("Software\\Orvane\\Slotweave").error, static_cast<LONG>(ERROR_BUSY));
    EXPECT_EQ(SetText("Software\\Orvane\\Slotweave", "other"), static_cast<LONG>(ERROR_BUSY));
    EXPECT_EQ(RegTakeMovedAsideDatabase(), "") << "a locked database is not a damaged one";

    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    EXPECT_EQ(GetText("Software\\Orvane\\Slotweave").text, "stored");
    EXPECT_EQ(SetText("Software\\Orvane\\Slotweave", "other"), 0);
}

} // namespace
