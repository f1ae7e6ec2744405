// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Where the driver host program lies, and how it is started with administrator rights.

#include <string>
#include <vector>

namespace platform {

inline constexpr const char* kDriverHostProgram = "slotweave-driver-host";

// The host beside the running program (the build tree, where both are built into one folder),
// else in the program's own folder of the installation, found from the program's folder and
// then at the installed path. Empty when there is none.
std::string DriverHostPath();

// The driver image installed with the program, and the host installed beside it: the only
// image that a host with administrator rights loads, and the host that pkexec's action names.
std::string InstalledDriverImagePath();
std::string InstalledDriverHostPath();

// The command that runs the host with administrator rights: the words of SLOTWEAVE_ELEVATE when
// it is set (split at blanks, never given to a shell; set but empty means never elevate),
// otherwise pkexec. Whatever it names runs as the user: it gives no rights of its own.
std::vector<std::string> ElevationCommand();

} // namespace platform
