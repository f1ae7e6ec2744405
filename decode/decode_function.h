// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// One function's configuration space, as many bytes of it as were read, decoded: the header,
// the capability list and the extended capability list. Nothing past `count` is read, and no
// pointer in the bytes is trusted: each walk stops at a loop, at a pointer into the header and
// at one that leaves the bytes read, and says which.

#include "decode/config_view.h"
#include "decode/decoded.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace decode {

// The largest configuration space there is; bytes past it are not looked at.
inline constexpr std::size_t kExtendedConfigBytes = 4096;

[[nodiscard]] DecodedFunction DecodeFunction(const std::uint8_t* bytes, std::size_t count);

// Which registers to make, asked of each with the offset of its first byte and of the byte past
// its last.
using RegisterFilter = ConfigView::RegisterFilter;

// As above, but only the registers the filter takes are made (a register left out is still
// read for what depends on it); every structure is there with its name, and the lists are walked
// and end as they do.
[[nodiscard]] DecodedFunction DecodeFunction(const std::uint8_t* bytes, std::size_t count,
                                             const RegisterFilter& wanted);

} // namespace decode
