// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Whether a path names a file that may be installed as the kernel driver: it must open for
// exclusive reading, lie on a fixed drive and be an executable image of the kind this system
// loads. Plain logic over the platform's file, drive and image calls.

#include "platform/win32_types.h"

#include <optional>
#include <string>

namespace startup {

// String ids of the reasons for refusing a driver file.
inline constexpr win32::UINT kNoFileOfThisName = 128;
inline constexpr win32::UINT kPathHasNoRoot = 208;
inline constexpr win32::UINT kDriveIsRemovable = 123;
inline constexpr win32::UINT kNetworkDrive = 124;
inline constexpr win32::UINT kDriveIsCdRom = 125;
inline constexpr win32::UINT kDriveNotValid = 126;
inline constexpr win32::UINT kNotAnExecutable = 127;
// Not one of the check's answers: the file system did not give one in the time the install
// step waits for it.
inline constexpr win32::UINT kNoAnswer = 360;

// Why a driver file was refused: the reason's string id and, where its words alone would
// mislead, what lies behind them.
struct PathRefusal {
    win32::UINT reason = 0;
    // "No file of this name" for a file that is there: another Slotweave run holds it.
    bool inUse = false;
    std::optional<int> holder; // that run's process id, when it could be found

    PathRefusal() = default;
    PathRefusal(win32::UINT id) : reason(id) {} // NOLINT(google-explicit-constructor)
    friend bool operator==(const PathRefusal&, const PathRefusal&) = default;
};

// The drive type (0 to 6, as GetDriveTypeA answers) of the drive that holds the path: that of
// its drive part when it has one, else that of its directory part. A directory part such as
// "\\.\C\drivers\" is asked about as "C:drivers\". Paths of any length are split whole.
[[nodiscard]] win32::UINT GetPathDriveType(const std::string& path);

// The reason for refusing a file on a drive of this type, or nothing for a fixed drive.
[[nodiscard]] std::optional<win32::UINT> DriveTypeRefusal(win32::UINT driveType);

// The string id of the first check that refuses the path, or nothing when it is acceptable.
// In order: the file opens for reading without sharing (else 128); its drive is fixed (else
// 208, 123, 124, 125 or 126); it is an executable image of this system (else 127).
[[nodiscard]] std::optional<win32::UINT> DriverFileRefusal(const std::string& path);

} // namespace startup
