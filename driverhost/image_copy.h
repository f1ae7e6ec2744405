// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The host's private copy of a driver image: the bytes of the file the program opened, read
// once at the start into sealed anonymous memory, so that whatever happens to the file later
// (a rebuild, a `cp` over it, a truncation) changes nothing in the loaded driver.

#include "platform/result.h"
#include "platform/unique_fd.h"

namespace driverhost {

// Copies the file open on `image`. With `ownedByRootOnly` the file must be a regular file that
// belongs to root and that no one else may write (ERROR_ACCESS_DENIED otherwise): a host with
// more rights than its caller runs nothing its caller could have changed. The copy is sealed
// against every change and readable as /proc/self/fd/N.
platform::Result<platform::UniqueFd> CopyImage(int image, bool ownedByRootOnly);

} // namespace driverhost
