// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The registry of the current user. HKEY_CURRENT_USER is one SQLite database per user,
// $XDG_CONFIG_HOME/Orvane/Slotweave/registry.sqlite3 (~/.config when XDG_CONFIG_HOME is unset
// or not absolute). Key and value names compare without regard to ASCII case; value data is
// kept byte for byte. Every write is one transaction, so a crash or a full disk leaves the
// previous value whole, and several processes may write at once.
//
// The calls return Win32 error codes (0 on success) and leave the last error alone, as the
// registry calls of Windows NT do.

#include "platform/win32_types.h"

#include <cstdint>
#include <string>

namespace win32 {

inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});

using PHKEY = HKEY*;
using REGSAM = DWORD;
using LPBYTE = unsigned char*;
using BYTE = unsigned char;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

struct SECURITY_ATTRIBUTES;

// Opens an existing key. A null or empty sub-key hands back `key` itself.
LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result);

// Opens a key, creating it and any missing keys above it first.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options, REGSAM desired,
                     SECURITY_ATTRIBUTES* securityAttributes, PHKEY result, LPDWORD disposition);

// Reads a value: ERROR_FILE_NOT_FOUND when absent; ERROR_MORE_DATA when it is larger than
// *dataSize, which then holds the size needed. With a null `data` only the size is reported.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);

LONG RegCloseKey(HKEY key);

// Not of Windows NT, for the messages of the program: the file that holds HKEY_CURRENT_USER
// (empty when the user has none).
std::string RegUserDatabaseFile();

// Not of Windows NT. A call that finds the user's database damaged (not a database, torn pages,
// another program's tables, an unknown older layout) moves it aside under a name that says so,
// keeping it whole, and goes on with a new one. This hands out that name once, so the user can
// be told; empty when no database was moved.
std::string RegTakeMovedAsideDatabase();

} // namespace win32
