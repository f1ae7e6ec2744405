// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Offsets of the configuration header's registers, with their width, as PCI defines them
// (libpci's <pci/header.h> names them the same way).

#include <cstddef>

namespace decode::reg {

inline constexpr std::size_t kVendorId = 0x00;          // 16 bits
inline constexpr std::size_t kDeviceId = 0x02;          // 16 bits
inline constexpr std::size_t kCommand = 0x04;           // 16 bits
inline constexpr std::size_t kStatus = 0x06;            // 16 bits
inline constexpr std::size_t kRevision = 0x08;          // 8 bits
inline constexpr std::size_t kClassProgIf = 0x09;       // 24 bits: programming interface, sub-class, class
inline constexpr std::size_t kCacheLineSize = 0x0C;     // 8 bits, in units of 32 bits
inline constexpr std::size_t kLatencyTimer = 0x0D;      // 8 bits
inline constexpr std::size_t kHeaderType = 0x0E;        // 8 bits: layout in bits 0-6, multi-function in 7
inline constexpr std::size_t kBist = 0x0F;              // 8 bits
inline constexpr std::size_t kBaseAddress0 = 0x10;      // 32 bits each, six in a device's header
inline constexpr std::size_t kCardbusCis = 0x28;        // 32 bits
inline constexpr std::size_t kSubsystemVendor = 0x2C;   // 16 bits
inline constexpr std::size_t kSubsystemId = 0x2E;       // 16 bits
inline constexpr std::size_t kRomAddress = 0x30;        // 32 bits
inline constexpr std::size_t kCapabilityPointer = 0x34; // 8 bits
inline constexpr std::size_t kInterruptLine = 0x3C;     // 8 bits
inline constexpr std::size_t kInterruptPin = 0x3D;      // 8 bits
inline constexpr std::size_t kMinGnt = 0x3E;            // 8 bits
inline constexpr std::size_t kMaxLat = 0x3F;            // 8 bits

// A PCI-to-PCI bridge's header (layout 1).
inline constexpr std::size_t kPrimaryBus = 0x18;        // 8 bits, then secondary, subordinate, latency
inline constexpr std::size_t kIoBase = 0x1C;            // 8 bits; limit at 0x1D
inline constexpr std::size_t kSecondaryStatus = 0x1E;   // 16 bits
inline constexpr std::size_t kMemoryBase = 0x20;        // 16 bits; limit at 0x22
inline constexpr std::size_t kPrefetchBase = 0x24;      // 16 bits; limit at 0x26
inline constexpr std::size_t kPrefetchBaseUpper = 0x28; // 32 bits; limit's at 0x2C
inline constexpr std::size_t kIoBaseUpper = 0x30;       // 16 bits; limit's at 0x32
inline constexpr std::size_t kBridgeRomAddress = 0x38;  // 32 bits
inline constexpr std::size_t kBridgeControl = 0x3E;     // 16 bits

// A CardBus bridge's header (layout 2).
inline constexpr std::size_t kCardbusCapabilityPointer = 0x14; // 8 bits
inline constexpr std::size_t kCardbusSecondaryStatus = 0x16;   // 16 bits
inline constexpr std::size_t kCardbusPrimaryBus = 0x18;        // 8 bits, then card bus, subordinate, latency
inline constexpr std::size_t kCardbusMemory0 = 0x1C;           // 32-bit base and limit, twice
inline constexpr std::size_t kCardbusIo0 = 0x2C;               // 32-bit base and limit, twice
inline constexpr std::size_t kCardbusBridgeControl = 0x3E;     // 16 bits
inline constexpr std::size_t kCardbusSubsystemVendor = 0x40;   // 16 bits
inline constexpr std::size_t kCardbusLegacyBase = 0x44;        // 32 bits

inline constexpr std::size_t kHeaderEnd = 0x40;
inline constexpr std::size_t kExtendedStart = 0x100;
inline constexpr std::size_t kExtendedEnd = 0x1000;

inline constexpr unsigned kLayoutMask = 0x7F;
inline constexpr unsigned kLayoutDevice = 0;
inline constexpr unsigned kLayoutBridge = 1;
inline constexpr unsigned kLayoutCardbus = 2;

} // namespace decode::reg
