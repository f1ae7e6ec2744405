// SPDX-License-Identifier: GPL-2.0-or-later
#include "registry/registry_string.h"

#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/win32_errors.h"
#include "registry/registry_access.h"
#include "res/string_table.h"
#include "tests/registry/registry_test_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include <sqlite3.h>

namespace {

using registry::CRegistryString;
using win32::HKEY_CURRENT_USER;

constexpr std::uint32_t kDriverPathId = 111; // "CfgSnap Driver"
constexpr const char* kAppKey = "Software\\Orvane\\Slotweave";
constexpr const char* kDefault = "CFGSNAP.sys";

// The raw value under the application key, or nothing when it is absent.
std::optional<std::string> StoredValue(const char* valueName = "CfgSnap Driver")
{
    win32::HKEY key = nullptr;
    if (win32::RegOpenKeyA(HKEY_CURRENT_USER, kAppKey, &key) != 0)
        return std::nullopt;
    char buffer[1024];
    win32::DWORD size = sizeof buffer;
    const win32::LONG error =
        win32::RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<win32::BYTE*>(buffer), &size);
    win32::RegCloseKey(key);
    if (error != 0)
        return std::nullopt;
    return std::string(buffer, size);
}

void StoreRaw(win32::DWORD type, const std::string& data)
{
    win32::HKEY key = nullptr;
    win32::DWORD disposition = 0;
    ASSERT_EQ(win32::RegCreateKeyExA(HKEY_CURRENT_USER, kAppKey, 0, nullptr, win32::REG_OPTION_NON_VOLATILE,
                                     win32::KEY_ALL_ACCESS, nullptr, &key, &disposition),
              0);
    ASSERT_EQ(win32::RegSetValueExA(key, "CfgSnap Driver", 0, type, reinterpret_cast<const win32::BYTE*>(data.data()),
                                    static_cast<win32::DWORD>(data.size())),
              0);
    win32::RegCloseKey(key);
}

class RegistryString : public ::testing::Test {
protected:
    regtest::PrivateRegistry m_registry;
};

TEST_F(RegistryString, LoadReturnsAStoredTextAndIgnoresTheDefault)
{
    StoreRaw(win32::REG_SZ, std::string("/srv/drivers/CFGSNAP.sys\0", 25));
    CRegistryString setting(kDriverPathId, HKEY_CURRENT_USER);
    EXPECT_EQ(setting.Load(kDefault), "/srv/drivers/CFGSNAP.sys");
    EXPECT_EQ(setting.m_value, "/srv/drivers/CFGSNAP.sys");
}

struct UnusableCase {
    const char* name;
    std::function<void()> prepare;
    const char* defaultText;
    const char* expected;
};

class UnusableValue : public RegistryString, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableValue, LoadsTheDefaultAndWritesNothing)
{
    GetParam().prepare();
    const auto before = StoredValue();
    CRegistryString setting(kDriverPathId, HKEY_CURRENT_USER);
    EXPECT_EQ(setting.Load(GetParam().defaultText), GetParam().expected);
    EXPECT_EQ(setting.m_value, GetParam().expected);
    EXPECT_EQ(StoredValue(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Values, UnusableValue,
    ::testing::Values(UnusableCase{"Absent", [] {}, kDefault, kDefault},
                      UnusableCase{"AbsentWithoutDefault", [] {}, nullptr, ""},
                      UnusableCase{"Expandable", [] { StoreRaw(win32::REG_EXPAND_SZ, std::string("/x.sys\0", 7)); },
                                   kDefault, kDefault},
                      UnusableCase{"LongerThan255", [] { StoreRaw(win32::REG_SZ, std::string(256, 'p') + '\0'); },
                                   kDefault, kDefault},
                      UnusableCase{"ExpandableWithoutDefault",
                                   [] { StoreRaw(win32::REG_EXPAND_SZ, std::string("/x.sys\0", 7)); }, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryString, LoadThenStoreWritesTheLoadedTextBack)
{
    {
        CRegistryString setting(kDriverPathId, HKEY_CURRENT_USER);
        setting.Load(kDefault);
        setting.Store();
    }
    EXPECT_EQ(StoredValue(), std::string("CFGSNAP.sys\0", 12)) << "the default is stored";

    StoreRaw(win32::REG_SZ, "/no/terminator.sys");
    CRegistryString setting(kDriverPathId, HKEY_CURRENT_USER);
    setting.Load(kDefault);
    setting.Store();
    EXPECT_EQ(StoredValue(), std::string("/no/terminator.sys\0", 19));
}

TEST_F(RegistryString, StoreWithoutLoadWritesTheAssignedText)
{
    CRegistryString setting(kDriverPathId, HKEY_CURRENT_USER);
    setting.m_value = "/media/disk/CFGSNAP.sys";
    setting.Store();
    EXPECT_EQ(StoredValue(), std::string("/media/disk/CFGSNAP.sys\0", 24));
}

TEST_F(RegistryString, AssignedButUnstoredTextIsLost)
{
    StoreRaw(win32::REG_SZ, std::string("kept\0", 5));
    {
        CRegistryString setting(kDriverPathId, HKEY_CURRENT_USER);
        setting.Load(kDefault);
        setting.m_value = "changed";
    }
    EXPECT_EQ(StoredValue(), std::string("kept\0", 5));
}

TEST_F(RegistryString, ValueNameMayCarryASubKey)
{
    const res::ScopedStringOverride name(kDriverPathId, std::string("Paths\\Driver"));
    CRegistryString setting(kDriverPathId, HKEY_CURRENT_USER);
    setting.m_value = "in a sub-key";
    setting.Store();
    win32::HKEY key = nullptr;
    ASSERT_EQ(win32::RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Orvane\\Slotweave\\Paths", &key), 0);
    win32::RegCloseKey(key);
    EXPECT_EQ(registry::LoadRegistryString(kDriverPathId, kDefault, HKEY_CURRENT_USER), "in a sub-key");
}

struct BrokenCase {
    const char* name;
    std::function<void(const regtest::PrivateRegistry&)> breakIt;
};

class BrokenRegistry : public RegistryString, public ::testing::WithParamInterface<BrokenCase> {};

// A damaged database could never hold the setting again: Load takes the default and moves the
// file aside (whole, for the user), so that Store then works on a new one.
TEST_P(BrokenRegistry, LoadGivesTheDefaultAndStoreGoesIntoANewDatabase)
{
    GetParam().breakIt(m_registry);
    const std::string before = regtest::ReadFile(m_registry.databaseFile());
    (void)win32::RegTakeMovedAsideDatabase();

    CRegistryString setting(kDriverPathId, HKEY_CURRENT_USER);
    EXPECT_EQ(setting.Load(kDefault), kDefault);
    const std::string movedTo = win32::RegTakeMovedAsideDatabase();
    ASSERT_FALSE(movedTo.empty());
    EXPECT_EQ(regtest::ReadFile(movedTo), before);

    setting.m_value = "/new/CFGSNAP.sys";
    EXPECT_TRUE(setting.Store());
    EXPECT_EQ(registry::LoadRegistryString(kDriverPathId, kDefault, HKEY_CURRENT_USER), "/new/CFGSNAP.sys");
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenRegistry,
    ::testing::Values(
        BrokenCase{"Garbage", [](const auto& r) { regtest::WriteFile(r.databaseFile(), std::string(4096, '\x5a')); }},
        BrokenCase{"ForeignDatabase",
                   [](const auto& r) {
                       std::filesystem::create_directories(r.folder());
                       sqlite3* db = nullptr;
                       ASSERT_EQ(sqlite3_open(r.databaseFile().c_str(), &db), SQLITE_OK);
                       sqlite3_exec(db, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES ('mine');", nullptr,
                                    nullptr, nullptr);
                       sqlite3_close(db);
                   }},
        BrokenCase{"TruncatedOwnDatabase",
                   [](const auto& r) {
                       StoreRaw(win32::REG_SZ, std::string(3000, 'o') + '\0');
                       std::string bytes = regtest::ReadFile(r.databaseFile());
                       ASSERT_GT(bytes.size(), 8192u);
                       // Keep the header and wreck everything after it.
                       regtest::WriteFile(r.databaseFile(),
                                          bytes.substr(0, 100) + std::string(bytes.size() - 100, '\0'));
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryString, ReadOnlyFolderLoadsTheDefaultAndStoresNothing)
{
    std::filesystem::create_directories(m_registry.folder());
    {
        const regtest::ReadOnlyFolder readOnly(m_registry.folder());
        if (!readOnly.active())
            GTEST_SKIP() << "no way to make a folder read-only here";
        CRegistryString setting(kDriverPathId, HKEY_CURRENT_USER);
        EXPECT_EQ(setting.Load(kDefault), kDefault);
        setting.m_value = "/new/CFGSNAP.sys";
        setting.Store();
    }
    EXPECT_TRUE(std::filesystem::is_empty(m_registry.folder()));
}

// The path the startup stores after each install is usually the one it loaded: in a folder the
// user may not write to, that store succeeds, and only a real change fails, with the reason.
TEST_F(RegistryString, ReadOnlyFolderStoresAnUnchangedTextAndRefusesAChangedOne)
{
    StoreRaw(win32::REG_SZ, std::string("/opt/CFGSNAP.sys\0", 17));
    const regtest::ReadOnlyFolder readOnly(m_registry.folder());
    if (!readOnly.active())
        GTEST_SKIP() << "no way to make a folder read-only here";
    CRegistryString setting(kDriverPathId, HKEY_CURRENT_USER);
    EXPECT_EQ(setting.Load(kDefault), "/opt/CFGSNAP.sys");
    EXPECT_TRUE(setting.Store());
    setting.m_value = "/srv/CFGSNAP.sys";
    win32::SetLastError(0);
    EXPECT_FALSE(setting.Store());
    EXPECT_EQ(win32::GetLastError(), win32::ERROR_ACCESS_DENIED);
    EXPECT_EQ(StoredValue(), std::string("/opt/CFGSNAP.sys\0", 17));
}

} // namespace
