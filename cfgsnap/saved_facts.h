// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The facts a saved bus holds of a function: the detail lines that `lspci -v`, `-vv` and `-k`
// write between a function's address line and its bytes ("Kernel driver in use:", "Kernel
// modules:", "IOMMU group:", "NUMA node:", "Physical Slot:", "DeviceName:", the regions with
// their "[size=...]"). Only what the lines say is kept; a line this reader does not know says
// nothing.

#include "cfgsnap/function_facts.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace cfgsnap {

class SavedDetails {
public:
    // One detail line, with its indent.
    void take(std::string_view line);
    // The facts of the lines taken, with each region line that names no region (`lspci -v`
    // writes none) given the base address register whose address it shows in `header`, the
    // function's first bytes of configuration space. Forgets the lines.
    [[nodiscard]] FunctionFacts finish(std::span<const std::uint8_t> header);
    [[nodiscard]] bool empty() const { return m_facts.empty() && m_unplaced.empty(); }

private:
    struct UnplacedRegion {
        bool io;
        std::uint64_t address;
        std::uint64_t size;
    };
    FunctionFacts m_facts;
    std::vector<UnplacedRegion> m_unplaced;
};

// "512K" as lspci writes a size: bytes. Nothing for anything else.
[[nodiscard]] std::optional<std::uint64_t> ParseListedSize(std::string_view text);

} // namespace cfgsnap
