// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/registry.h"

#include "platform/registry_location.h"
#include "platform/win32_errors.h"
#include "tests/registry/registry_test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace win32;

std::vector<BYTE> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

struct Value {
    LONG error = 0;
    DWORD type = 0;
    std::vector<BYTE> data;
};

Value Query(HKEY key, const char* name)
{
    Value value;
    DWORD size = 0;
    value.error = RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size);
    if (value.error != 0)
        return value;
    value.data.resize(size);
    value.error = RegQueryValueExA(key, name, nullptr, &value.type, value.data.data(), &size);
    value.data.resize(size);
    return value;
}

LONG Set(HKEY key, const char* name, DWORD type, const std::vector<BYTE>& data)
{
    return RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

HKEY Create(const char* path, DWORD* disposition = nullptr)
{
    HKEY key = nullptr;
    DWORD ignored = 0;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &key, disposition != nullptr ? disposition : &ignored),
              0);
    return key;
}

class RegistryCalls : public ::testing::Test {
protected:
    regtest::PrivateRegistry m_registry;
};

struct LocationCase {
    const char* name;
    std::optional<std::string> xdgConfigHome; // relative to the case's folder when it starts with '@'
    const char* expectedBase;                 // '@' stands for the case's folder
};

class RegistryLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(RegistryLocation, FollowsXdgConfigHomeOrFallsBackToDotConfig)
{
    const testsupport::TempDir home;
    const testsupport::ScopedEnv homeEnv("HOME", home.path().string());
    const auto expand = [&](const std::string& text) {
        return text.starts_with('@') ? home.path().string() + text.substr(1) : text;
    };
    std::optional<testsupport::ScopedEnv> xdg;
    if (GetParam().xdgConfigHome)
        xdg.emplace("XDG_CONFIG_HOME", expand(*GetParam().xdgConfigHome));
    else
        unsetenv("XDG_CONFIG_HOME");

    const auto file = regdb::UserRegistryFile();
    ASSERT_TRUE(file.has_value());
    const std::filesystem::path expected =
        std::filesystem::path(expand(GetParam().expectedBase)) / "Orvane" / "Slotweave" / "registry.sqlite3";
    EXPECT_EQ(*file, expected);

    // The first write makes the folders and the database right there.
    HKEY key = Create("Software\\Probe");
    EXPECT_EQ(RegCloseKey(key), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(expected));
}

INSTANTIATE_TEST_SUITE_P(Environments, RegistryLocation,
                         ::testing::Values(LocationCase{"Absolute", std::string("@/cfg"), "@/cfg"},
                                           LocationCase{"Unset", std::nullopt, "@/.config"},
                                           LocationCase{"Empty", std::string(), "@/.config"},
                                           LocationCase{"Relative", std::string("relative/cfg"), "@/.config"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryCalls, NewRegistryHasSoftwareAndCreatesMissingKeysOnTheWay)
{
    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software", &software), 0);
    EXPECT_EQ(RegCloseKey(software), 0);

    HKEY missing = reinterpret_cast<HKEY>(std::uintptr_t{1});
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\A\\B", &missing), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(missing, nullptr);

    DWORD disposition = 0;
    HKEY deep = Create("Software\\A\\B\\C", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(RegCloseKey(deep), 0);
    deep = Create("software\\a\\b\\c", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY) << "key names ignore case";
    EXPECT_EQ(RegCloseKey(deep), 0);

    HKEY middle = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "SOFTWARE\\A\\b", &middle), 0);
    // A key under an open handle, with one trailing backslash as Windows allows.
    HKEY below = nullptr;
    EXPECT_EQ(RegOpenKeyA(middle, "C\\", &below), 0);
    EXPECT_EQ(RegCloseKey(below), 0);
    EXPECT_EQ(RegCloseKey(middle), 0);
}

struct DataCase {
    const char* name;
    DWORD type;
    std::string data;
};

class RegistryValues : public RegistryCalls, public ::testing::WithParamInterface<DataCase> {};

TEST_P(RegistryValues, ReadBackByteForByteWithTheirType)
{
    HKEY key = Create("Software\\Values");
    ASSERT_EQ(Set(key, "Item", REG_BINARY, Bytes("previous, longer than some")), 0);
    ASSERT_EQ(Set(key, "Item", GetParam().type, Bytes(GetParam().data)), 0);

    const Value value = Query(key, "ITEM");
    EXPECT_EQ(value.error, 0);
    EXPECT_EQ(value.type, GetParam().type);
    EXPECT_EQ(value.data, Bytes(GetParam().data));
    EXPECT_EQ(RegCloseKey(key), 0);
}

INSTANTIATE_TEST_SUITE_P(Data, RegistryValues,
                         ::testing::Values(DataCase{"TextWithNul", REG_SZ, std::string("CFGSNAP.sys\0", 12)},
                                           DataCase{"TextWithoutNul", REG_SZ, "no terminator"},
                                           DataCase{"EmbeddedNuls", REG_EXPAND_SZ, std::string("a\0b\0\0", 5)},
                                           DataCase{"Empty", REG_SZ, ""},
                                           DataCase{"AllByteValues", REG_BINARY,
                                                    [] {
                                                        std::string all;
                                                        for (int i = 0; i < 256; ++i)
                                                            all += static_cast<char>(i);
                                                        return all;
                                                    }()},
                                           DataCase{"Large", REG_BINARY, std::string(100000, 'z')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryCalls, QueryReportsAbsenceAndSizesAsWindowsDoes)
{
    HKEY key = Create("Software\\Sizes");
    DWORD type = 99;
    std::vector<BYTE> buffer(8, 0xEE);
    DWORD size = static_cast<DWORD>(buffer.size());
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, buffer.data(), &size),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));

    ASSERT_EQ(Set(key, "Nine", REG_SZ, Bytes(std::string("12345678\0", 9))), 0);
    size = 8;
    EXPECT_EQ(RegQueryValueExA(key, "Nine", nullptr, &type, buffer.data(), &size), static_cast<LONG>(ERROR_MORE_DATA));
    EXPECT_EQ(size, 9u) << "the size needed is returned";
    EXPECT_EQ(type, REG_SZ);

    size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Nine", nullptr, nullptr, nullptr, &size), 0) << "size only";
    EXPECT_EQ(size, 9u);

    buffer.assign(9, 0);
    size = 9;
    EXPECT_EQ(RegQueryValueExA(key, "nine", nullptr, nullptr, buffer.data(), &size), 0) << "an exact fit";
    EXPECT_EQ(buffer, Bytes(std::string("12345678\0", 9)));

    // The unnamed default value answers to both the empty and the null name.
    ASSERT_EQ(Set(key, "", REG_SZ, Bytes("default")), 0);
    EXPECT_EQ(Query(key, nullptr).data, Bytes("default"));
    EXPECT_EQ(Query(key, "Nine").data.size(), 9u) << "named values are apart from the default";
    EXPECT_EQ(RegCloseKey(key), 0);
}

TEST_F(RegistryCalls, RefusesBadHandlesPathsAndArguments)
{
    HKEY key = Create("Software\\Handles");
    EXPECT_EQ(RegCloseKey(key), 0);
    const LONG invalidHandle = static_cast<LONG>(ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), invalidHandle) << "closed twice";
    EXPECT_EQ(Query(key, "x").error, invalidHandle);
    EXPECT_EQ(Set(key, "x", REG_SZ, Bytes("x")), invalidHandle);
    HKEY made = reinterpret_cast<HKEY>(std::uintptr_t{0x1234});
    EXPECT_EQ(RegOpenKeyA(made, "Software", &key), invalidHandle);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), 0) << "the root is never really closed";

    for (const char* path : {"\\Software", "Software\\\\A", "Software\\A\\\\"}) {
        SCOPED_TRACE(path);
        HKEY result = nullptr;
        EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, path, &result), static_cast<LONG>(ERROR_BAD_PATHNAME));
        DWORD disposition = 0;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                  &result, &disposition),
                  static_cast<LONG>(ERROR_BAD_PATHNAME));
    }

    const LONG invalidParameter = static_cast<LONG>(ERROR_INVALID_PARAMETER);
    BYTE byte = 0;
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "x", nullptr, nullptr, &byte, nullptr), invalidParameter);
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "x", 0, REG_SZ, nullptr, 4), invalidParameter);
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software", nullptr), invalidParameter);
}

} // namespace
