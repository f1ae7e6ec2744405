// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The lines below the header-only note that say why the driver ran without administrator
// rights: its file is not the installed driver (so none were asked for), or the elevation
// command refused them and said why.

#include "platform/driver_host.h"

#include <string>

namespace startup {

// Empty when there is nothing to add (rights were not wanted, or the user dismissed the
// request). `installedPath` is the installed driver's path.
std::string ElevationNote(const platform::ElevationOutcome& outcome, const std::string& installedPath);

} // namespace startup
