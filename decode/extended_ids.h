// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Extended capability IDs, as PCI Express defines them and the PCI-SIG's list of assigned
// numbers gives them, and where each structure's header puts its fields.

#include <cstdint>

namespace decode::ext {

namespace id {
inline constexpr std::uint16_t kNull = 0x00;
inline constexpr std::uint16_t kAdvancedErrors = 0x01;
inline constexpr std::uint16_t kVirtualChannel = 0x02;
inline constexpr std::uint16_t kSerialNumber = 0x03;
inline constexpr std::uint16_t kPowerBudgeting = 0x04;
inline constexpr std::uint16_t kRootComplexLink = 0x05;
inline constexpr std::uint16_t kRootComplexInternalLink = 0x06;
inline constexpr std::uint16_t kEventCollector = 0x07;
inline constexpr std::uint16_t kMultiFunctionVc = 0x08;
inline constexpr std::uint16_t kVirtualChannelWithMfvc = 0x09;
inline constexpr std::uint16_t kRegisterBlock = 0x0A;
inline constexpr std::uint16_t kVendorSpecific = 0x0B;
inline constexpr std::uint16_t kAccessCorrelation = 0x0C;
inline constexpr std::uint16_t kAccessControl = 0x0D;
inline constexpr std::uint16_t kAlternativeRoutingId = 0x0E;
inline constexpr std::uint16_t kAddressTranslation = 0x0F;
inline constexpr std::uint16_t kSingleRootIov = 0x10;
inline constexpr std::uint16_t kMultiRootIov = 0x11;
inline constexpr std::uint16_t kMulticast = 0x12;
inline constexpr std::uint16_t kPageRequest = 0x13;
inline constexpr std::uint16_t kResizableBar = 0x15;
inline constexpr std::uint16_t kDynamicPowerAllocation = 0x16;
inline constexpr std::uint16_t kProcessingHints = 0x17;
inline constexpr std::uint16_t kLatencyTolerance = 0x18;
inline constexpr std::uint16_t kSecondaryExpress = 0x19;
inline constexpr std::uint16_t kProtocolMultiplexing = 0x1A;
inline constexpr std::uint16_t kProcessAddressSpaceId = 0x1B;
inline constexpr std::uint16_t kLnRequester = 0x1C;
inline constexpr std::uint16_t kPortContainment = 0x1D;
inline constexpr std::uint16_t kL1Substates = 0x1E;
inline constexpr std::uint16_t kPrecisionTime = 0x1F;
inline constexpr std::uint16_t kExpressOverMphy = 0x20;
inline constexpr std::uint16_t kFrsQueueing = 0x21;
inline constexpr std::uint16_t kReadinessTime = 0x22;
inline constexpr std::uint16_t kDesignatedVendorSpecific = 0x23;
inline constexpr std::uint16_t kVfResizableBar = 0x24;
inline constexpr std::uint16_t kDataLinkFeature = 0x25;
inline constexpr std::uint16_t kPhysicalLayer16 = 0x26;
inline constexpr std::uint16_t kLaneMargining = 0x27;
inline constexpr std::uint16_t kHierarchyId = 0x28;
inline constexpr std::uint16_t kEnclosureManagement = 0x29;
inline constexpr std::uint16_t kPhysicalLayer32 = 0x2A;
inline constexpr std::uint16_t kAlternateProtocol = 0x2B;
inline constexpr std::uint16_t kFirmwareInterface = 0x2C;
inline constexpr std::uint16_t kShadowFunctions = 0x2D;
inline constexpr std::uint16_t kDataObjectExchange = 0x2E;
inline constexpr std::uint16_t kDevice3 = 0x2F;
inline constexpr std::uint16_t kIntegrityEncryption = 0x30;
inline constexpr std::uint16_t kPhysicalLayer64 = 0x31;
inline constexpr std::uint16_t kFlitLogging = 0x32;
} // namespace id

// The header's dword: ID in bits 0-15, version in 16-19, the next structure's offset in 20-31.
inline constexpr unsigned kHeaderNextShift = 20;
inline constexpr std::uint32_t kHeaderNextMask = 0xFFC; // the low two bits are reserved
inline constexpr std::size_t kHeaderSize = 4;

} // namespace decode::ext
