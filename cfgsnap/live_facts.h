// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What this machine's kernel tells any user of one function of the live bus: through libpci's
// sysfs back end (the bound driver, IOMMU group, NUMA node, physical slot, module alias, firmware
// label, each region's size and flags), the function's own sysfs attributes where libpci reads
// none (the link state, power state, enable count, VF counts, AER counters), and the modules
// that match its alias through libkmod, where the build has it and the system has its data.

#include "cfgsnap/function_facts.h"

#include <cstdint>
#include <string>

namespace cfgsnap {

// Where the kernel shows the PCI bus, as libpci's "sysfs.path" names it.
inline constexpr const char* kDefaultSysfsPath = "/sys/bus/pci";

struct LiveFacts {
    FunctionFacts facts;
    std::uint32_t error = 0; // ERROR_FILE_NOT_FOUND when sysfs has no such function
};

// The function at `busNumber` (domain * 256 + bus) and `slotNumber`, read now from the tree
// under `sysfsPath`.
[[nodiscard]] LiveFacts ReadLiveFacts(std::uint32_t busNumber, std::uint32_t slotNumber,
                                      const std::string& sysfsPath = kDefaultSysfsPath);

} // namespace cfgsnap
