// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Whether a running driver service got the administrator rights its driver asked for, and if
// not, why: what a run tells the user when only part of the bus could be read.

#include "platform/driver_host.h"

#include <optional>
#include <string>

namespace platform {

// The elevation of the running service `name`; nullopt when no such service runs.
std::optional<ElevationOutcome> RunningServiceElevation(const std::string& name);

} // namespace platform
