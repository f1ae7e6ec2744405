// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What each function's SR-IOV capability enables, for the tree arranged by connection. The
// capability lies past byte 0xFF, which the scan never reads: the driver is asked for each
// candidate's whole configuration space, through one open of its device. Candidates are the
// functions of the device layout whose first 256 bytes show a PCI Express capability, the only
// ones that can have the capability. A driver that cannot answer (stopped, or it knows no such
// request) leaves every function without.

#include "cfgsnap/cfgsnap_ioctl.h"
#include "decode/virtual_functions.h"

#include <optional>
#include <vector>

namespace browser {

// One entry per record, in their order.
[[nodiscard]] std::vector<std::optional<decode::VirtualFunctionRouting>>
FetchVirtualFunctions(const std::vector<const cfgsnap::ScanRecord*>& records);

} // namespace browser
