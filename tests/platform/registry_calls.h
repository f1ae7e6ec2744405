// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// One text value "Text" under a key path, written and read through the Win32-shaped calls, for
// the registry store's tests.

#include "platform/registry.h"

#include <string>

namespace regtest {

inline win32::LONG SetText(const char* path, const std::string& text)
{
    using namespace win32;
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
    win32::LONG error = 0;
    std::string text;
};

inline Read GetText(const char* path)
{
    using namespace win32;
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

} // namespace regtest
