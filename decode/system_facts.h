// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the system knows of a function beyond its configuration space, as the views and reports
// show it: one row per fact in a fixed order, each with its value and where it came from, or
// "not known" where the source holds nothing; the lines of `lspci -vvk` for the text report; an
// object for the JSON report.

#include "cfgsnap/function_facts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace decode {

inline constexpr const char* kFactNotKnown = "not known";

struct FactRow {
    std::string label;  // "Kernel driver in use"
    std::string value;  // "virtio-pci", or kFactNotKnown
    std::string source; // "sysfs", "saved bus"; empty when not known
};

// Every fact a function can have, in the order a reader looks for them: the driver and modules,
// IOMMU group, NUMA node, slot and label, each region that has a size, the link, power and VF
// state, the AER counters. `facts` null: nothing is known.
[[nodiscard]] std::vector<FactRow> FactRows(const cfgsnap::FunctionFacts* facts);

// The size of region `region` (0-5, 6 for the expansion ROM) where a source gave one that is not
// zero: "512K".
[[nodiscard]] std::optional<std::string> RegionSizeText(const cfgsnap::FunctionFacts* facts, unsigned region);

// The lines `lspci -vvk` writes for these facts, each indented by a tab: those after the header
// ("Physical Slot:", "DeviceName:", "NUMA node:", "IOMMU group:") and those that end a function
// ("Kernel driver in use:", "Kernel modules:"). Only what is known is written, as lspci does.
void AppendFactLinesAfterHeader(std::string& out, const cfgsnap::FunctionFacts* facts);
void AppendFactLinesAtEnd(std::string& out, const cfgsnap::FunctionFacts* facts);

// ,"system":{...}: the keys Driver, Modules (an array), IOMMUGroup, NUMANode, PhySlot and Label,
// null where not known, and regions: [{"index":0,"size":524288}, ...] for each region with a
// known size, then every other known fact under its own key, with sources: {key: source}.
void AppendJsonFacts(std::string& out, const cfgsnap::FunctionFacts* facts);

} // namespace decode
