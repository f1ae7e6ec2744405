// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Where each function sits when the index tree is arranged by connection: under the bridge
// whose secondary bus range holds its bus, the innermost one when ranges nest, or, on a bus no
// bridge of the source leads to, under a node for that domain and bus.

#include "cfgsnap/cfgsnap_ioctl.h"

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
};

// One place per record, in their order. A bridge (header type 1 or 2) leads to the buses from
// its secondary to its subordinate bus number in its own domain; one whose secondary bus is not
// above its own bus leads nowhere, so no function can end up beneath itself.
[[nodiscard]] std::vector<ConnectionPlace> ConnectionPlaces(const std::vector<const cfgsnap::ScanRecord*>& records);

// The root node's text, as a tree of the bus draws it: "[0000:00]".
[[nodiscard]] std::string RootNodeText(std::uint32_t busNumber);

} // namespace browser
