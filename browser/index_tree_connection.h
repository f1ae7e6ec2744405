// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Where each function sits when the index tree is arranged by connection: under the bridge
// whose secondary bus range holds its bus, the innermost one when ranges nest, or, on a bus no
// bridge of the source leads to, under a node for that domain and bus; an SR-IOV virtual function
// under its physical function.

#include "cfgsnap/cfgsnap_ioctl.h"
#include "decode/virtual_functions.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace browser {

struct ConnectionPlace {
    // The index, among the records, of the bridge the function sits under; nothing for a
    // function under a root node.
    std::optional<std::size_t> bridge;
    // The root node's domain * 256 + bus; meaningful only without a bridge.
    std::uint32_t rootBus = 0;
    // For an SR-IOV virtual function, the index of its physical function: it sits there rather
    // than under its bridge or root node.
    std::optional<std::size_t> physicalFunction;
};

// One place per record, in their order. A bridge (header type 1 or 2) leads to the buses from
// its secondary to its subordinate bus number in its own domain; one whose secondary bus is not
// above its own bus leads nowhere, so no function can end up beneath itself.
//
// `virtualFunctions` holds, for each record in the same order (missing ones count as none), what
// its SR-IOV capability enables: virtual function n (from 0) answers at the physical function's
// routing ID + First VF Offset + n * VF Stride, in its domain, on a later bus when the sum carries
// into the bus number. A record of the device layout found there sits under the physical function,
// unless it is a physical function itself (virtual functions have no SR-IOV capability) or an
// earlier one claimed it; so no function ends up beneath itself here either.
[[nodiscard]] std::vector<ConnectionPlace>
ConnectionPlaces(const std::vector<const cfgsnap::ScanRecord*>& records,
                 const std::vector<std::optional<decode::VirtualFunctionRouting>>& virtualFunctions = {});

// The root node's text, as a tree of the bus draws it: "[0000:00]".
[[nodiscard]] std::string RootNodeText(std::uint32_t busNumber);

} // namespace browser
