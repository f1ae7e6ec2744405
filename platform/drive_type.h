// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Drive types. Linux has no drive letters: a "root" is any folder, and its type is that of the
// mount that holds it (see drive_type_classify.h).

#include "platform/win32_types.h"

namespace win32 {

inline constexpr UINT DRIVE_UNKNOWN = 0;
inline constexpr UINT DRIVE_NO_ROOT_DIR = 1;
inline constexpr UINT DRIVE_REMOVABLE = 2;
inline constexpr UINT DRIVE_FIXED = 3;
inline constexpr UINT DRIVE_REMOTE = 4;
inline constexpr UINT DRIVE_CDROM = 5;
inline constexpr UINT DRIVE_RAMDISK = 6;

// The type of the drive that holds `rootPathName`; a null or empty path is the current folder.
// A path that does not exist, and any path led by a drive letter such as "C:", names no root.
UINT GetDriveTypeA(LPCSTR rootPathName);

} // namespace win32
