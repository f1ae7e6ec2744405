// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Scan records for the device page's tests, built from the few values a case cares about.

#include "cfgsnap/cfgsnap_ioctl.h"

#include <cstdint>
#include <cstring>

namespace browser_test {

inline void putWord(cfgsnap::ScanRecord& record, std::size_t offset, std::uint16_t value)
{
    record.configSpace[offset] = static_cast<std::uint8_t>(value);
    record.configSpace[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void putDword(cfgsnap::ScanRecord& record, std::size_t offset, std::uint32_t value)
{
    putWord(record, offset, static_cast<std::uint16_t>(value));
    putWord(record, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

// A function with the given identifiers; every other byte is 0.
inline cfgsnap::ScanRecord makeRecord(std::uint16_t vendorId, std::uint16_t deviceId, std::uint32_t bus = 0,
                                      std::uint32_t slot = 0)
{
    cfgsnap::ScanRecord record;
    std::memset(&record, 0, sizeof record);
    putWord(record, 0x00, vendorId);
    putWord(record, 0x02, deviceId);
    record.busNumber = bus;
    record.slotNumber = slot;
    return record;
}

// Every configuration byte different: byte i holds i ^ 0xA5, so a field read from the wrong
// offset, in the wrong byte order or with the wrong width shows a different text.
inline cfgsnap::ScanRecord distinctBytesRecord()
{
    cfgsnap::ScanRecord record;
    for (std::size_t i = 0; i < cfgsnap::kConfigSpaceSize; ++i)
        record.configSpace[i] = static_cast<std::uint8_t>(i ^ 0xA5);
    record.slotNumber = 0xFFFFFF00u | 0x3Au; // reserved bits set: device 26, function 1
    record.busNumber = 0x1A5;                // domain 1, bus 0xA5
    return record;
}

} // namespace browser_test
