// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The Win32-shaped surface of the platform layer: the names, BOOL results, handles and
// error codes that the rest of Slotweave is written against, implemented on Linux.

#include <cstdint>

namespace win32 {

using BOOL = std::int32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using LPCSTR = const char*;
using LPSTR = char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

// Opaque handles. Each kind is a distinct pointer type so one cannot be passed for another.
struct HandleObject;
using HANDLE = HandleObject*;
struct ServiceHandleObject;
using SC_HANDLE = ServiceHandleObject*;
struct RegistryKeyObject;
using HKEY = RegistryKeyObject*;
using HLOCAL = void*;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

} // namespace win32
