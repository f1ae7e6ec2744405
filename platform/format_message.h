// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// System texts for error codes, from the layer's own message table.

#include "platform/win32_types.h"

#include <cstdarg>

namespace win32 {

inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// With FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is really a char** that receives a buffer
// to be released with LocalFree. Returns the number of characters stored, 0 when the code
// has no text (last error then ERROR_MR_MID_NOT_FOUND-like 317).
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                     va_list* arguments);
HLOCAL LocalFree(HLOCAL memory);

} // namespace win32
