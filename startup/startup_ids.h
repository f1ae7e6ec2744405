// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Control and string identifiers of the startup dialog (template 130).

namespace startup {

inline constexpr int kExitButton = 1;
inline constexpr int kErrorBox = 1004;
inline constexpr int kStepOpenManager = 1033;
inline constexpr int kStepInstall = 1034;
inline constexpr int kStepStart = 1035;
inline constexpr int kStepScan = 1036;
inline constexpr int kStepStop = 1037;
inline constexpr int kStepRemove = 1038;
inline constexpr int kProgressBar = 1039;
inline constexpr int kStepOpenDevice = 1040;
inline constexpr int kStatusLine = 1041;
inline constexpr int kDriverGroup = 1043;
inline constexpr int kDriverPath = 1044;
inline constexpr int kChangeButton = 1045;
inline constexpr int kBrowseButton = 1046;

inline constexpr unsigned kStringCaption = 102;
inline constexpr unsigned kStringOpenManagerFailed = 104;
inline constexpr unsigned kStringInstallFailed = 105;
inline constexpr unsigned kStringStartFailed = 106;
inline constexpr unsigned kStringOpenDeviceFailed = 107;
inline constexpr unsigned kStringStopFailed = 108;
inline constexpr unsigned kStringRemoveFailed = 109;
inline constexpr unsigned kStringDriverValueName = 111;
inline constexpr unsigned kStringDriverFilter = 113;
inline constexpr unsigned kStringDriverDialogTitle = 114;
inline constexpr unsigned kStringNoDevices = 115;
inline constexpr unsigned kStringProcessingComplete = 121;
inline constexpr unsigned kStringExit = 122;
inline constexpr unsigned kStringPathNotStored = 340;
inline constexpr unsigned kStringPathNotRead = 341;
inline constexpr unsigned kStringSettingsRenewed = 342;
inline constexpr unsigned kStringNotShown = 343;
inline constexpr unsigned kStringHeaderOnlyNote = 351;
inline constexpr unsigned kStringScanStopped = 352;
inline constexpr unsigned kStringScanStoppedDetail = 353;
inline constexpr unsigned kStringNeedsInstalledDriver = 354;
inline constexpr unsigned kStringElevationCommandSaid = 355;
inline constexpr unsigned kStringSavedBusTooLarge = 358;

inline constexpr const char* kServiceName = "CFGSNAP";
inline constexpr const char* kDefaultDriverPath = "CFGSNAP.sys";

} // namespace startup
