// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The words `lspci -vvv` uses for the values of the PCI Express capability's fields.

#include <string>

namespace decode::express {

// Device/Port Type, bits 4-7 of the PCI Express Capabilities register.
enum class PortType : unsigned {
    Endpoint = 0x0,
    LegacyEndpoint = 0x1,
    RootPort = 0x4,
    Upstream = 0x5,
    Downstream = 0x6,
    ExpressToPci = 0x7,
    PciToExpress = 0x8,
    RootComplexEndpoint = 0x9,
    RootComplexEventCollector = 0xA,
};

[[nodiscard]] std::string PortTypeText(unsigned type);
[[nodiscard]] std::string PayloadText(unsigned code);                     // "128 bytes" ... "4096 bytes"
[[nodiscard]] std::string L0sLatencyText(unsigned code);                  // "<64ns" ... "unlimited"
[[nodiscard]] std::string L1LatencyText(unsigned code);                   // "<1us" ... "unlimited"
[[nodiscard]] std::string PowerLimitText(unsigned value, unsigned scale); // "25W", "0.250W"
[[nodiscard]] std::string LinkSpeedText(unsigned code);                   // "2.5GT/s" ... "64GT/s", "unknown"
// " (downgraded)" when the link runs below what it can, " (overdriven)" above it, nothing else.
[[nodiscard]] std::string LinkCompareText(unsigned status, unsigned capability);
[[nodiscard]] std::string AspmSupportText(unsigned code);
[[nodiscard]] std::string AspmEnabledText(unsigned code);
[[nodiscard]] std::string IndicatorText(unsigned code);
[[nodiscard]] std::string TimeoutRangeText(unsigned code);
[[nodiscard]] std::string TimeoutValueText(unsigned code);
[[nodiscard]] std::string ObffSupportText(unsigned code);
[[nodiscard]] std::string ObffControlText(unsigned code);
[[nodiscard]] std::string EmergencyPowerText(unsigned code);
[[nodiscard]] std::string LnClsText(unsigned code);
[[nodiscard]] std::string SupportedSpeedsText(unsigned vector); // bits 1-7 of LnkCap2, shifted down
[[nodiscard]] std::string TargetSpeedText(unsigned code);
[[nodiscard]] std::string DeemphasisText(unsigned code);
[[nodiscard]] std::string TransmitMarginText(unsigned code);
[[nodiscard]] std::string CompliancePresetText(unsigned code);
[[nodiscard]] std::string CrosslinkText(unsigned code);
[[nodiscard]] std::string ComponentText(unsigned code);

} // namespace decode::express
