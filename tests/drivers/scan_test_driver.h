// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Shared by the small test drivers that stand in for CFGSNAP: each registers the device
// "CFGSNAP" and answers the two scan requests from a fixed script of records. Header-only:
// every driver image carries its own copy, with its state in plain variables that the entry
// point resets.

#include "cfgsnap/cfgsnap_ioctl.h"
#include "platform/kernel_driver_abi.h"
#include "platform/win32_errors.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace testdrivers {
// Internal linkage on purpose: each image has its own copy, and nothing here becomes a symbol
// that the dynamic loader could share between two loaded drivers.
namespace {

// One record of a script. The configuration header gets the identifiers, class code and
// header type given here (command 0x0007, status 0x0290, revision 0x01, subsystem
// 0x1af4:0x1100, interrupt line 0x0b, pin 1); device-specific byte at offset o (0x40-0xff)
// is (o * 3 + deviceSpecificSeed) & 0xff.
struct ScriptedRecord {
    std::uint32_t slotNumber;
    std::uint32_t busNumber;
    std::uint16_t vendorId;
    std::uint16_t deviceId;
    std::uint32_t classCode; // class, subclass, programming interface
    std::uint8_t headerType;
    std::uint8_t deviceSpecificSeed;
    std::uint32_t bytesWritten; // how much of the record the driver writes and reports
};

void PutWord(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void FillRecord(const ScriptedRecord& scripted, cfgsnap::ScanRecord& record)
{
    record = cfgsnap::ScanRecord{};
    record.slotNumber = scripted.slotNumber;
    record.busNumber = scripted.busNumber;
    std::uint8_t* space = record.configSpace;
    PutWord(space + 0x00, scripted.vendorId);
    PutWord(space + 0x02, scripted.deviceId);
    PutWord(space + 0x04, 0x0007);
    PutWord(space + 0x06, 0x0290);
    space[0x08] = 0x01;
    space[0x09] = static_cast<std::uint8_t>(scripted.classCode);
    space[0x0a] = static_cast<std::uint8_t>(scripted.classCode >> 8);
    space[0x0b] = static_cast<std::uint8_t>(scripted.classCode >> 16);
    space[0x0e] = scripted.headerType;
    PutWord(space + 0x2c, 0x1af4);
    PutWord(space + 0x2e, 0x1100);
    space[0x3c] = 0x0b;
    space[0x3d] = 0x01;
    for (std::size_t offset = cfgsnap::kDeviceSpecificOffset; offset < cfgsnap::kConfigSpaceSize; ++offset)
        space[offset] = static_cast<std::uint8_t>(offset * 3 + scripted.deviceSpecificSeed);
}

struct ScanScript {
    const ScriptedRecord* records;
    std::size_t count;
    SlotweaveStatus firstFailure; // nonzero: the first request fails with this code
};

// Position in the script; reset by the entry point and whenever the device is opened.
std::size_t g_next = 0;

[[maybe_unused]] SlotweaveStatus ScanControl(const ScanScript& script, std::uint32_t code, void* output,
                                             std::uint32_t outputSize, std::uint32_t* bytesReturned)
{
    if (code == cfgsnap::IOCTL_SCAN_FIRST) {
        g_next = 0;
        if (script.firstFailure != 0)
            return script.firstFailure;
    } else if (code != cfgsnap::IOCTL_SCAN_NEXT) {
        return win32::ERROR_INVALID_FUNCTION;
    }
    if (outputSize < sizeof(cfgsnap::ScanRecord))
        return win32::ERROR_INSUFFICIENT_BUFFER;
    if (g_next >= script.count)
        return win32::ERROR_NO_MORE_ITEMS;
    const ScriptedRecord& scripted = script.records[g_next++];
    cfgsnap::ScanRecord record;
    FillRecord(scripted, record);
    std::memcpy(output, &record, scripted.bytesWritten);
    *bytesReturned = scripted.bytesWritten;
    return 0;
}

// Fills in the device "CFGSNAP" and its routines; `control` and `unload` are the driver's own.
SlotweaveStatus RegisterScanDevice(SlotweaveDriver* driver,
                                   SlotweaveStatus (*control)(void*, std::uint32_t, const void*, std::uint32_t, void*,
                                                              std::uint32_t, std::uint32_t*),
                                   SlotweaveStatus (*unload)(void*))
{
    if (driver->abiVersion != SLOTWEAVE_DRIVER_ABI_VERSION)
        return win32::ERROR_NOT_SUPPORTED;
    g_next = 0;
    std::strcpy(driver->deviceName, cfgsnap::kDeviceName);
    driver->open = [](void*) { g_next = 0; };
    driver->deviceControl = control;
    driver->unload = unload;
    driver->listFirstCode = cfgsnap::IOCTL_SCAN_FIRST;
    driver->listNextCode = cfgsnap::IOCTL_SCAN_NEXT;
    return 0;
}

// The one record of the drivers that misbehave around a stop: 0:0:0, 8086:1237, class 0x060000,
// seed 0x31; the next request ends the scan.
[[maybe_unused]] SlotweaveStatus HostBridgeControl(void*, std::uint32_t code, const void*, std::uint32_t, void* output,
                                                   std::uint32_t outputSize, std::uint32_t* bytesReturned)
{
    static constexpr ScriptedRecord kRecords[] = {
        {0x00, 0, 0x8086, 0x1237, 0x060000, 0x00, 0x31, sizeof(cfgsnap::ScanRecord)},
    };
    static const ScanScript script{kRecords, std::size(kRecords), 0};
    return ScanControl(script, code, output, outputSize, bytesReturned);
}

} // namespace
} // namespace testdrivers
