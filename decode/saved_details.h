// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The detail lines a saved bus keeps of a function, as `lspci -vvk` writes them, so that what the
// system knew travels with the bytes: "Physical Slot:", "DeviceName:", "NUMA node:", "IOMMU
// group:", a line for each region whose size is known ("Region 0: Memory at f6000000 (64-bit,
// non-prefetchable) [size=4M]"), then "Kernel driver in use:" and "Kernel modules:". Only what
// is known is written; the saved bus's reader takes the same facts back from them.

#include "cfgsnap/function_facts.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace decode {

// `bytes`: the function's configuration space from offset 0, whose header says what each region
// is. `facts` null: nothing is known, and there are no lines. Each line without its leading tab.
[[nodiscard]] std::vector<std::string> SavedDetailLines(std::span<const std::uint8_t> bytes,
                                                        const cfgsnap::FunctionFacts* facts);

} // namespace decode
