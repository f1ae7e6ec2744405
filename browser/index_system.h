// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What a device node's tooltip adds of the system: the bound driver, and a PCI Express link
// that runs slower or narrower than it can.

#include "cfgsnap/cfgsnap_ioctl.h"
#include "cfgsnap/function_facts.h"

#include <cstddef>
#include <span>
#include <string>

namespace browser {

// "Kernel driver in use: nvme (sysfs)" or "Kernel driver in use: not known", then, when the
// link is downgraded, "Link downgraded: LnkSta Speed 2.5GT/s (downgraded), Width x1 (downgraded)".
// `bytes`: the configuration space read of the function; `facts`: what the system knows of it.
[[nodiscard]] std::string SystemTooltipLines(std::span<const std::uint8_t> bytes, const cfgsnap::FunctionFacts* facts);

} // namespace browser
