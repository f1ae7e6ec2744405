// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The one driver image a host with more rights than its caller may load: the one installed with
// it, at a path fixed when the host was built. Whoever could change that file, or any folder on
// the way to it, could run code with the host's rights, so every step of the path is checked.

#include "platform/result.h"
#include "platform/unique_fd.h"

#include <string>

namespace driverhost {

// The installed image's path, fixed when the host was built (installed_image_path.cpp).
const char* InstalledImagePath();

// Opens `path` (absolute) for reading, walking it one name at a time from "/": every folder on
// the way and the file itself must belong to root and be writable by no one else, and the file
// must be a regular file. A symbolic link is followed only when it lies in a folder that passed,
// and its target is checked the same way. ERROR_FILE_NOT_FOUND when a name is missing,
// ERROR_ACCESS_DENIED when a step fails the check, ERROR_BAD_PATHNAME for a relative path or too
// many links.
platform::Result<platform::UniqueFd> OpenRootOwnedFile(const std::string& path);

} // namespace driverhost
