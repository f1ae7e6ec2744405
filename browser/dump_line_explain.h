// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What one line of the device-specific dump holds: the capability structure its 4 bytes belong
// to and the registers of that structure in them, most significant first as the line shows
// them, for example "0x50: MSI, Message Control / Next / ID", and below that, one line each,
// what the registers that start in the line hold, as the decoding library reads them
// ("Link Status: Speed 2.5GT/s, Width x4; TrErr- Train- ...").

#include "decode/capability_walk.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace browser {

// The line that starts at configuration offset `lineOffset` (0x40, 0x44, ... 0xFC). Only the
// first `readable` bytes of `config` were read (64 for a function read without rights): a line
// beyond them says so, and the capability walk looks at nothing past them.
[[nodiscard]] std::string ExplainDumpLine(std::span<const std::uint8_t, decode::kConfigBytes> config,
                                          std::size_t lineOffset, std::size_t readable = decode::kConfigBytes);

} // namespace browser
