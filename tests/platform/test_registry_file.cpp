// SPDX-License-Identifier: GPL-2.0-or-later
// What the registry store makes of the file in its database's place, and how often it reads a
// database whole.

#include "platform/registry.h"

#include "platform/win32_errors.h"
#include "tests/platform/registry_calls.h"
#include "tests/registry/registry_test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace win32;
using regtest::GetText;
using regtest::SetText;

constexpr const char* kKey = "Software\\Orvane\\Slotweave";

// A registry of its own elsewhere, for a database that a link may point at.
std::string MakeDatabaseIn(const std::filesystem::path& configHome)
{
    const testsupport::ScopedEnv config("XDG_CONFIG_HOME", configHome.string());
    EXPECT_EQ(SetText(kKey, "elsewhere"), 0);
    return (configHome / "Orvane" / "Slotweave" / "registry.sqlite3").string();
}

struct LinkCase {
    const char* name;
    // Puts the link in place and returns the file it points at.
    std::function<std::filesystem::path(const regtest::PrivateRegistry&, const std::filesystem::path& elsewhere)> make;
};

class LinkedDatabase : public ::testing::TestWithParam<LinkCase> {
protected:
    regtest::PrivateRegistry m_registry;
    testsupport::TempDir m_elsewhere;
};

// SQLite follows a link: it would make a dangling link's target, or write into a file that is
// not where the user's settings live. Neither the database nor a journal beside it is followed:
// every call fails with a code that says why, and nothing changes on either side of the link.
TEST_P(LinkedDatabase, IsRefusedAndNothingIsWrittenThroughIt)
{
    std::filesystem::create_directories(m_registry.folder());
    const std::filesystem::path target = GetParam().make(m_registry, m_elsewhere.path());
    const bool targetExisted = std::filesystem::exists(target);
    const std::string before = targetExisted ? regtest::ReadFile(target) : std::string();
    (void)RegTakeMovedAsideDatabase();

    EXPECT_EQ(SetText(kKey, "new"), static_cast<LONG>(ERROR_STOPPED_ON_SYMLINK));
    EXPECT_EQ(GetText(kKey).error, static_cast<LONG>(ERROR_STOPPED_ON_SYMLINK));

    EXPECT_EQ(std::filesystem::exists(target), targetExisted) << target;
    if (targetExisted) {
        EXPECT_EQ(regtest::ReadFile(target), before);
    }
    EXPECT_EQ(RegTakeMovedAsideDatabase(), "") << "a link is not a damaged file to move aside";
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedDatabase,
                         ::testing::Values(LinkCase{"DanglingLink",
                                                    [](const auto& r, const auto& elsewhere) {
                                                        const auto target = elsewhere / "made-by-nobody.sqlite3";
                                                        std::filesystem::create_symlink(target, r.databaseFile());
                                                        return target;
                                                    }},
                                           LinkCase{"LinkToADatabaseOfOurs",
                                                    [](const auto& r, const auto& elsewhere) {
                                                        const std::filesystem::path target = MakeDatabaseIn(elsewhere);
                                                        std::filesystem::create_symlink(target, r.databaseFile());
                                                        return target;
                                                    }},
                                           LinkCase{"DanglingJournalLink",
                                                    [](const auto& r, const auto& elsewhere) {
                                                        EXPECT_EQ(SetText(kKey, "kept"), 0);
                                                        const auto target = elsewhere / "journal-made-by-nobody";
                                                        std::filesystem::create_symlink(
                                                            target, r.databaseFile().string() + "-journal");
                                                        return target;
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the file itself counts: a configuration folder kept elsewhere and linked in (as dotfile
// managers do) is used as it is.
TEST(RegistryFile, LinkedFoldersAboveTheDatabaseAreUsed)
{
    const testsupport::TempDir real;
    regtest::PrivateRegistry registry;
    std::filesystem::create_directories(real.path() / "Slotweave");
    std::filesystem::create_symlink(real.path(), registry.configHome() / "Orvane");

    EXPECT_EQ(SetText(kKey, "through the folder link"), 0);
    EXPECT_EQ(GetText(kKey).text, "through the folder link");
    EXPECT_TRUE(std::filesystem::is_regular_file(real.path() / "Slotweave" / "registry.sqlite3"));
}

// Opening a FIFO waits for a writer that never comes; the call must fail instead.
TEST(RegistryFile, AFifoInTheDatabasesPlaceFailsAtOnce)
{
    regtest::PrivateRegistry registry;
    std::filesystem::create_directories(registry.folder());
    ASSERT_EQ(mkfifo(registry.databaseFile().c_str(), 0600), 0);
    const int result = regtest::RunInChild([] {
        alarm(10); // a hung open ends the child, and the test fails instead of waiting
        return SetText(kKey, "x") == static_cast<LONG>(ERROR_CANTOPEN) &&
                       GetText(kKey).error == static_cast<LONG>(ERROR_CANTOPEN)
                   ? 0
                   : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::filesystem::status(registry.databaseFile()).type(), std::filesystem::file_type::fifo);
}

// Points the chain of one full overflow page of a value made of `fill` bytes past the file's
// end, in place: damage that reading every page finds and reading another value never meets.
bool BreakAnOverflowChain(const std::filesystem::path& file, char fill)
{
    constexpr std::size_t kPage = 4096; // SQLite's default page size, which the store keeps
    std::string bytes = regtest::ReadFile(file);
    for (std::size_t page = kPage; page + kPage <= bytes.size(); page += kPage) {
        if (bytes.find_first_not_of(fill, page + 4) < page + kPage)
            continue;
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(page));
        out.write("\xff\xff\xff\xf0", 4);
        return out.good();
    }
    return false;
}

// Reading every page costs about a second per gigabyte, and every call opens the database: a
// process reads each file whole once. Damage in pages that no call reads is then left for the
// next process, or the next file in that place, to find; that one is moved aside as ever.
TEST(RegistryFile, EachFileIsReadWholeOncePerProcess)
{
    regtest::PrivateRegistry registry;
    ASSERT_EQ(SetText(kKey, "small"), 0);
    ASSERT_EQ(SetText("Software\\Large", std::string(40000, 'v')), 0);
    (void)RegTakeMovedAsideDatabase();
    ASSERT_TRUE(BreakAnOverflowChain(registry.databaseFile(), 'v'));

    EXPECT_EQ(GetText(kKey).text, "small") << "this process read the file whole already";
    EXPECT_EQ(RegTakeMovedAsideDatabase(), "");

    regtest::WriteFile(registry.databaseFile(), regtest::ReadFile(registry.databaseFile()));
    EXPECT_EQ(GetText(kKey).error, static_cast<LONG>(ERROR_FILE_NOT_FOUND)) << "a new file, made afresh";
    EXPECT_NE(RegTakeMovedAsideDatabase(), "") << "the damaged one was found and moved aside";
}

} // namespace
