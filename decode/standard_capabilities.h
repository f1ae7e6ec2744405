// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The structures of the capability list (in the first 256 bytes), decoded register by
// register with the names `lspci -vvv` prints.

#include "decode/config_view.h"
#include "decode/decoded.h"

#include <cstddef>
#include <cstdint>

namespace decode {

// Fills `node`'s name, registers, known, bytes and cutOff from the structure at node.offset;
// the walker has set its kind, id and offset. `end` is where the structure's bytes stop at the
// latest (the next structure, or the end of what was read); an ID that is not decoded keeps
// the bytes up to there, and is never guessed at.
void DecodeStandardCapability(const ConfigView& view, std::size_t end, Node& node);

} // namespace decode
