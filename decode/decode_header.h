// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The 64-byte header in its three layouts: a device's (0), a PCI-to-PCI bridge's (1) and a
// CardBus bridge's (2). Registers that were not read are left out.

#include "decode/config_view.h"
#include "decode/decoded.h"

#include <cstdint>
#include <string>

namespace decode {

[[nodiscard]] Node DecodeHeader(const ConfigView& view);

// "64K", "34M": a size in bytes as lspci writes it.
[[nodiscard]] std::string SizeText(std::uint64_t bytes);

} // namespace decode
