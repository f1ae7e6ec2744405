// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The words lspci uses for a link's speed, width, ASPM and exit latencies, shared by the
// structures that repeat the PCI Express link registers' encodings.

#include <cstdint>
#include <string>

namespace decode::ext {

[[nodiscard]] std::string LinkSpeedText(std::uint64_t code);   // "2.5GT/s" ... "64GT/s", "unknown"
[[nodiscard]] std::string LinkWidthText(std::uint64_t width);  // "x4"
[[nodiscard]] std::string AspmSupportText(std::uint64_t code); // "not supported", "L0s", "L1", "L0s L1"
[[nodiscard]] std::string AspmControlText(std::uint64_t code); // "Disabled", "L0s Enabled", ...
[[nodiscard]] std::string L0sLatencyText(std::uint64_t code);  // "<64ns" ... "unlimited"
[[nodiscard]] std::string L1LatencyText(std::uint64_t code);   // "<1us" ... "unlimited"

} // namespace decode::ext
