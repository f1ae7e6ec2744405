#include "platform/registry.h"

#include "platform/win32_errors.h"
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

LONG SetText(const char* path, const std::string& text)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    LONG error = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                 &key, &disposition);
    if (error != 0)
        return error;
    error = RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                           static_cast<DWORD>(text.size()));
    RegCloseKey(key);
    return error;
}

struct Read {
    LONG error = 0;
    std::string text;
};

Read GetText(const char* path)
{
    HKEY key = nullptr;
    Read read;
    read.error = RegOpenKeyA(HKEY_CURRENT_USER, path, &key);
    if (read.error != 0)
        return read;
    DWORD size = 0;
    read.error = RegQueryValueExA(key, "Text", nullptr, nullptr, nullptr, &size);
    if (read.error == 0) {
        read.text.resize(size);
        read.error = RegQueryValueExA(key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(read.text.data()), &size);
        read.text.resize(size);
    }
    RegCloseKey(key);
    return read;
}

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

TEST_P(BadDatabaseFile, FailsWithItsCodeAndLeavesTheFileAsItWas)
{
    GetParam().make(m_registry);
    const auto file = m_registry.databaseFile();
    const std::string before = regtest::ReadFile(file);
    const auto entriesBefore = std::distance(std::filesystem::directory_iterator(m_registry.folder()), {});

    const auto expected = static_cast<LONG>(GetParam().expected);
    EXPECT_EQ(SetText("Software\\Orvane\\Slotweave", "new"), expected);
    EXPECT_EQ(GetText("Software").error, expected);
    const BYTE data[] = {'x', 0};
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "Root", 0, REG_SZ, data, 2), expected);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "Root", nullptr, nullptr, nullptr, &size), expected);

    EXPECT_EQ(regtest::ReadFile(file), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_registry.folder()), {}), entriesBefore)
        << "no journal or other file is left behind";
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
                      BadFileCase{"OursFromANewerVersion",
                                  [](const auto& r) {
                                      ASSERT_EQ(SetText("Software\\X", "x"), 0);
                                      RunSql(r.databaseFile(), "PRAGMA user_version = 7;");
                                  },
                                  ERROR_BADDB}),
    [](const auto& info) { return std::string(info.param.name); });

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

} // namespace
