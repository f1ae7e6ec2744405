// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the Details view shows of one function, as plain data: a tree of lines (the header, each
// capability and extended capability with its offset and version, each register with its
// fields and values, then the configuration space as lines of 16 bytes), each line with the
// name assistive technology announces for it, and the same lines as indented text to copy.

#include "decode/decoded.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace browser {

struct DetailsNode {
    std::string text;           // as shown: "LnkSta (0x082): Speed 2.5GT/s Width x4 TrErr-"
    std::string accessibleName; // in words: "LnkSta at 0x082: Speed 2.5GT/s, Width x4, TrErr off"
    std::vector<DetailsNode> children;
};

// `bytes` were read of the function's configuration space and decoded into `decoded`.
// `notRead` is the data text of a line whose bytes were not read (the device page's "not read").
[[nodiscard]] std::vector<DetailsNode> BuildDetails(const decode::DecodedFunction& decoded,
                                                    std::span<const std::uint8_t> bytes, const std::string& notRead);

// The node and everything below it, one line each, two blanks deeper per level.
[[nodiscard]] std::string CopyText(const DetailsNode& node);
// Every node, with `title` as the first line.
[[nodiscard]] std::string CopyAllText(const std::string& title, const std::vector<DetailsNode>& nodes);

} // namespace browser
