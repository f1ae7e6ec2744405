// SPDX-License-Identifier: GPL-2.0-or-later
// The settings store on any database file: the input becomes the user's registry.sqlite3, and the
// calls the program makes at its start and on Change run on it. Whatever the file holds, they end
// with a Win32 code, and a file they cannot use is moved aside and a new one made, in which the
// value then stores and reads back.

#include "platform/registry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "slotweave-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
        // libFuzzer ends the process without running exit handlers: fuzz/run.sh gives each run
        // a TMPDIR of its own and removes it.
        return std::filesystem::path(pattern);
    }();
    return folder;
}

constexpr const char* kKey = "Software\\Orvane\\Slotweave";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path store = Folder() / "Orvane" / "Slotweave";
    std::error_code ignored;
    std::filesystem::remove_all(store, ignored);
    std::filesystem::create_directories(store);
    std::ofstream(store / "registry.sqlite3", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    using namespace win32;
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_CURRENT_USER, kKey, &key) == 0) {
        unsigned char buffer[256];
        DWORD type = 0;
        DWORD length = sizeof buffer;
        (void)RegQueryValueExA(key, "CfgSnap Driver", nullptr, &type, buffer, &length);
        RegCloseKey(key);
    }
    DWORD disposition = 0;
    const LONG created = RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                         nullptr, &key, &disposition);
    if (created == 0) {
        const char path[] = "/opt/CFGSNAP.sys";
        const LONG set =
            RegSetValueExA(key, "CfgSnap Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path);
        unsigned char buffer[256];
        DWORD length = sizeof buffer;
        const LONG read = RegQueryValueExA(key, "CfgSnap Driver", nullptr, nullptr, buffer, &length);
        RegCloseKey(key);
        // What was stored reads back, byte for byte.
        if (set == 0 && (read != 0 || length != sizeof path || std::memcmp(buffer, path, sizeof path) != 0))
            std::abort();
    }
    (void)RegTakeMovedAsideDatabase();
    return 0;
}
