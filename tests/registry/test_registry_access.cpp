// SPDX-License-Identifier: GPL-2.0-or-later
#include "registry/registry_access.h"

#include "platform/registry.h"
#include "platform/win32_errors.h"
#include "res/string_table.h"
#include "tests/registry/registry_test_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using win32::HKEY;
using win32::HKEY_CURRENT_USER;

constexpr const char* kAppKey = "Software\\Orvane\\Slotweave";

struct SplitCase {
    const char* name;
    const char* keyPath;
    const char* input;
    const char* expectedKeyPath;
    const char* expectedValueName;
};

class SplitRegistryNameTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitRegistryNameTest, MovesTheSubKeyPartOntoTheKeyPath)
{
    std::string keyPath = GetParam().keyPath;
    std::string valueName = "stale";
    registry::SplitRegistryName(keyPath, GetParam().input, valueName);
    EXPECT_EQ(keyPath, GetParam().expectedKeyPath);
    EXPECT_EQ(valueName, GetParam().expectedValueName);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SplitRegistryNameTest,
    ::testing::Values(SplitCase{"PlainValue", kAppKey, "CfgSnap Driver", kAppKey, "CfgSnap Driver"},
                      SplitCase{"TwoSubKeys", kAppKey, "P\\Q\\V", "Software\\Orvane\\Slotweave\\P\\Q", "V"},
                      SplitCase{"KeyPathEndsInBackslash", "Software\\Orvane\\Slotweave\\", "P\\Q\\V",
                                "Software\\Orvane\\Slotweave\\P\\Q", "V"},
                      SplitCase{"TrailingBackslashIsTheDefaultValue", kAppKey, "P\\", "Software\\Orvane\\Slotweave\\P",
                                ""},
                      SplitCase{"LeadingBackslash", kAppKey, "\\V", "Software\\Orvane\\Slotweave\\", "V"},
                      SplitCase{"EmptyName", kAppKey, "", kAppKey, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct Raw {
    win32::LONG error = 0;
    win32::DWORD type = 0;
    std::string data;
};

Raw ReadRaw(const std::string& keyPath, const char* valueName)
{
    Raw raw;
    HKEY key = nullptr;
    raw.error = win32::RegOpenKeyA(HKEY_CURRENT_USER, keyPath.c_str(), &key);
    if (raw.error != 0)
        return raw;
    win32::DWORD size = 0;
    raw.error = win32::RegQueryValueExA(key, valueName, nullptr, &raw.type, nullptr, &size);
    raw.data.resize(size);
    if (raw.error == 0)
        raw.error = win32::RegQueryValueExA(key, valueName, nullptr, &raw.type,
                                            reinterpret_cast<win32::BYTE*>(raw.data.data()), &size);
    win32::RegCloseKey(key);
    return raw;
}

void WriteRaw(const std::string& keyPath, const char* valueName, win32::DWORD type, const std::string& data)
{
    HKEY key = nullptr;
    win32::DWORD disposition = 0;
    ASSERT_EQ(win32::RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, win32::REG_OPTION_NON_VOLATILE,
                                     win32::KEY_ALL_ACCESS, nullptr, &key, &disposition),
              0);
    EXPECT_EQ(win32::RegSetValueExA(key, valueName, 0, type, reinterpret_cast<const win32::BYTE*>(data.data()),
                                    static_cast<win32::DWORD>(data.size())),
              0);
    win32::RegCloseKey(key);
}

bool KeyExists(const std::string& keyPath)
{
    HKEY key = nullptr;
    if (win32::RegOpenKeyA(HKEY_CURRENT_USER, keyPath.c_str(), &key) != 0)
        return false;
    win32::RegCloseKey(key);
    return true;
}

class RegistryAccess : public ::testing::Test {
protected:
    regtest::PrivateRegistry m_registry;
};

struct StoredCase {
    const char* name;
    std::string settingName;
    std::string text;
    std::string keyPath;
    const char* valueName;
};

class StoredText : public RegistryAccess, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredText, IsWrittenAsItsCharactersAndNulAndReadsBack)
{
    const StoredCase& c = GetParam();
    ASSERT_TRUE(registry::SetRegistryString(HKEY_CURRENT_USER, c.settingName, c.text));

    const Raw raw = ReadRaw(c.keyPath, c.valueName);
    ASSERT_EQ(raw.error, 0);
    EXPECT_EQ(raw.type, win32::REG_SZ);
    EXPECT_EQ(raw.data, c.text + '\0');

    std::string read = "stale";
    EXPECT_TRUE(registry::GetRegistryString(HKEY_CURRENT_USER, c.settingName, read));
    EXPECT_EQ(read, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StoredText,
    ::testing::Values(StoredCase{"DriverPath", "CfgSnap Driver", "/opt/slotweave/CFGSNAP.sys", kAppKey,
                                 "CfgSnap Driver"},
                      StoredCase{"EmptyText", "CfgSnap Driver", "", kAppKey, "CfgSnap Driver"},
                      StoredCase{"LongestReadable", "Long", std::string(255, 'L'), kAppKey, "Long"},
                      StoredCase{"SubKeys", "P\\Q\\V", "deep", "Software\\Orvane\\Slotweave\\P\\Q", "V"},
                      StoredCase{"DefaultValueOfSubKey", "P\\", "unnamed", "Software\\Orvane\\Slotweave\\P", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryAccess, TextOf256CharactersIsWrittenButReadsAsAbsent)
{
    const std::string text(256, 'x');
    ASSERT_TRUE(registry::SetRegistryString(HKEY_CURRENT_USER, "Long", text));
    EXPECT_EQ(ReadRaw(kAppKey, "Long").data.size(), 257u);
    std::string read = "untouched";
    EXPECT_FALSE(registry::GetRegistryString(HKEY_CURRENT_USER, "Long", read));
    EXPECT_EQ(read, "untouched");
}

TEST_F(RegistryAccess, AbsentValueReadsFalseAndLeavesTheApplicationKey)
{
    EXPECT_FALSE(KeyExists(kAppKey));
    std::string read = "untouched";
    EXPECT_FALSE(registry::GetRegistryString(HKEY_CURRENT_USER, "CfgSnap Driver", read));
    EXPECT_EQ(read, "untouched");
    EXPECT_TRUE(KeyExists(kAppKey));
    EXPECT_EQ(ReadRaw(kAppKey, "CfgSnap Driver").error, static_cast<win32::LONG>(win32::ERROR_FILE_NOT_FOUND));

    // Reading a name with a sub-key makes that sub-key too.
    EXPECT_FALSE(registry::GetRegistryString(HKEY_CURRENT_USER, "Sub\\Value", read));
    EXPECT_TRUE(KeyExists("Software\\Orvane\\Slotweave\\Sub"));
}

struct RawCase {
    const char* name;
    win32::DWORD type;
    std::string data;
    bool found;
    std::string expected;
};

class RawValue : public RegistryAccess, public ::testing::WithParamInterface<RawCase> {};

TEST_P(RawValue, ReadsAsTextOnlyWhenRegSzAndWithinTheBuffer)
{
    WriteRaw(kAppKey, "Other", GetParam().type, GetParam().data);
    std::string read = "untouched";
    EXPECT_EQ(registry::GetRegistryString(HKEY_CURRENT_USER, "Other", read), GetParam().found ? 1 : 0);
    EXPECT_EQ(read, GetParam().found ? GetParam().expected : std::string("untouched"));
}

INSTANTIATE_TEST_SUITE_P(
    Data, RawValue,
    ::testing::Values(RawCase{"NoTerminatingNul", win32::REG_SZ, "abc", true, "abc"},
                      RawCase{"StopsAtFirstNul", win32::REG_SZ, std::string("ab\0cd\0", 6), true, "ab"},
                      RawCase{"FullBufferWithoutNul", win32::REG_SZ, std::string(256, 'n'), true,
                              std::string(256, 'n')},
                      RawCase{"OneByteTooMany", win32::REG_SZ, std::string(257, 'n'), false, ""},
                      RawCase{"NoBytes", win32::REG_SZ, "", true, ""},
                      RawCase{"ExpandableText", win32::REG_EXPAND_SZ, std::string("%HOME%\0", 7), false, ""},
                      RawCase{"Binary", win32::REG_BINARY, std::string("abc\0", 4), false, ""},
                      RawCase{"Number", win32::REG_DWORD, std::string("\1\0\0\0", 4), false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryAccess, OpenRegistryKeyCreatesMissingComponentsBelowAnExistingOne)
{
    HKEY key = nullptr;
    ASSERT_EQ(registry::OpenRegistryKey(HKEY_CURRENT_USER, "Software\\New\\Deeper\\Deepest", key), 0);
    // The handle is the deepest key: a value written through it shows up there.
    const win32::BYTE data[] = {'h', 'i', 0};
    EXPECT_EQ(win32::RegSetValueExA(key, "Mark", 0, win32::REG_SZ, data, 3), 0);
    EXPECT_EQ(win32::RegCloseKey(key), 0);
    EXPECT_EQ(ReadRaw("Software\\New\\Deeper\\Deepest", "Mark").data, std::string("hi\0", 3));
}

TEST_F(RegistryAccess, OpenRegistryKeyWithMissingFirstComponentFailsAndCreatesNothing)
{
    HKEY key = nullptr;
    EXPECT_EQ(registry::OpenRegistryKey(HKEY_CURRENT_USER, "Nowhere\\A\\B", key),
              static_cast<win32::LONG>(win32::ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(KeyExists("Nowhere"));
    EXPECT_EQ(registry::OpenRegistryKey(HKEY_CURRENT_USER, "Nowhere", key),
              static_cast<win32::LONG>(win32::ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(KeyExists("Nowhere"));
}

TEST_F(RegistryAccess, ApplicationKeyIsLoadedAfreshOnEveryCall)
{
    ASSERT_TRUE(registry::SetRegistryString(HKEY_CURRENT_USER, "Name", "first"));
    {
        const res::ScopedStringOverride otherKey(112, std::string("Software\\Elsewhere"));
        ASSERT_TRUE(registry::SetRegistryString(HKEY_CURRENT_USER, "Name", "second"));
        std::string read;
        EXPECT_TRUE(registry::GetRegistryString(HKEY_CURRENT_USER, "Name", read));
        EXPECT_EQ(read, "second");
    }
    EXPECT_EQ(ReadRaw("Software\\Elsewhere", "Name").data, std::string("second\0", 7));
    std::string read;
    EXPECT_TRUE(registry::GetRegistryString(HKEY_CURRENT_USER, "Name", read));
    EXPECT_EQ(read, "first");
}

TEST_F(RegistryAccess, FailingWritesReportFalse)
{
    std::filesystem::create_directories(m_registry.databaseFile()); // a folder where the file belongs
    EXPECT_FALSE(registry::SetRegistryString(HKEY_CURRENT_USER, "Name", "text"));
    std::string read = "untouched";
    EXPECT_FALSE(registry::GetRegistryString(HKEY_CURRENT_USER, "Name", read));
    EXPECT_EQ(read, "untouched");
}

} // namespace
