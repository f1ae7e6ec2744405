// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The kind of executable image a file holds.

#include "platform/win32_types.h"

namespace win32 {

// SCS_32BIT_BINARY is what this platform reports for the images it can load as drivers: ELF
// shared objects and executables of this machine's processor and word size.
inline constexpr DWORD SCS_32BIT_BINARY = 0;
inline constexpr DWORD SCS_DOS_BINARY = 1;
inline constexpr DWORD SCS_WOW_BINARY = 2;
inline constexpr DWORD SCS_PIF_BINARY = 3;
inline constexpr DWORD SCS_POSIX_BINARY = 4;
inline constexpr DWORD SCS_OS216_BINARY = 5;
inline constexpr DWORD SCS_64BIT_BINARY = 6;

// FALSE for anything else: text, another processor or word size, a truncated or malformed
// header. The last error then says why (ERROR_BAD_EXE_FORMAT, ERROR_EXE_MACHINE_TYPE_MISMATCH,
// or the code of the failed open).
BOOL GetBinaryTypeA(LPCSTR applicationName, LPDWORD binaryType);

} // namespace win32
