// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>

namespace startupbench {

// The process's peak resident set so far (VmHWM) in KiB, or nothing when /proc does not say.
std::optional<long> PeakResidentKiB();

} // namespace startupbench
