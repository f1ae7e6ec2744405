// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The structures of the extended capability list (from byte 0x100 on, PCI Express only),
// decoded register by register with the names `lspci -vvv` prints.

#include "decode/config_view.h"
#include "decode/decoded.h"

#include <cstdint>
#include <string>

namespace decode {

// Fills `node`'s name, registers, known, bytes and cutOff from the structure at node.offset;
// the walker has set its kind, id, offset and version. An ID that is not decoded here is
// marked unknown with the structure's bytes, and never guessed at.
void DecodeExtendedCapability(const ConfigView& view, Node& node);

// "Advanced Error Reporting", ... or "Extended Capability ID 0x%x" for an ID no standard of
// this library's knowledge assigns.
[[nodiscard]] std::string ExtendedCapabilityName(std::uint16_t id);

} // namespace decode
