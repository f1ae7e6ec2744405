// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Explanations of what the device page shows, decoded from the shown record by the registers as
// PCI and PCI Express define them: the bits of Command and Status, each base address, the class
// codes, the header's layout and so on, with today's names from the system's PCI ID list beside
// the built-in ones. With no list (`names` null) they say only what the bytes give.

#include "cfgsnap/cfgsnap_ioctl.h"
#include "cfgsnap/function_facts.h"
#include "decode/capability_walk.h"

#include <cstddef>
#include <string>

namespace browser {

class SystemIdNames;

// The explanation of the device page's numeric field `controlId` (1001 to 1037); empty for a
// control that is no numeric field. Only the first `readable` configuration bytes count as read
// (64 for a function read without rights): the capability list is not followed past them.
// `facts`: what the system knows of the function, for the base addresses' sizes; null for none.
[[nodiscard]] std::string ExplainNumericField(const cfgsnap::ScanRecord& record, int controlId,
                                              const SystemIdNames* names, std::size_t readable = decode::kConfigBytes,
                                              const cfgsnap::FunctionFacts* facts = nullptr);

// The vendor name field (1033) and the chip field (1034).
[[nodiscard]] std::string ExplainVendorName(const cfgsnap::ScanRecord& record, const SystemIdNames* names);
[[nodiscard]] std::string ExplainChipName(const cfgsnap::ScanRecord& record, const SystemIdNames* names);

} // namespace browser
