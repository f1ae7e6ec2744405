// SPDX-License-Identifier: GPL-2.0-or-later
// Registers "CFGSNAP" and answers with every function of one whole PCI domain, 65536 records
// (256 buses of 32 devices of 8 functions), then ends: the most a real bus could hold.

#include "tests/drivers/scan_test_driver.h"

namespace {

std::uint32_t g_count = 0;

SlotweaveStatus Control(void*, std::uint32_t code, const void*, std::uint32_t, void* output, std::uint32_t outputSize,
                        std::uint32_t* bytesReturned)
{
    if (code == cfgsnap::IOCTL_SCAN_FIRST)
        g_count = 0;
    else if (code != cfgsnap::IOCTL_SCAN_NEXT)
        return win32::ERROR_INVALID_FUNCTION;
    if (outputSize < sizeof(cfgsnap::ScanRecord))
        return win32::ERROR_INSUFFICIENT_BUFFER;
    if (g_count >= 256u * 32u * 8u)
        return win32::ERROR_NO_MORE_ITEMS;
    const std::uint32_t n = g_count++;
    const testdrivers::ScriptedRecord scripted{cfgsnap::MakeSlotNumber((n >> 3) & 0x1f, n & 7),
                                               (n >> 8) & 0xff,
                                               0x8086,
                                               0x1237,
                                               0x060000,
                                               0x80,
                                               static_cast<std::uint8_t>(n),
                                               sizeof(cfgsnap::ScanRecord)};
    cfgsnap::ScanRecord record;
    testdrivers::FillRecord(scripted, record);
    std::memcpy(output, &record, sizeof record);
    *bytesReturned = sizeof record;
    return 0;
}

} // namespace

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver* driver)
{
    g_count = 0;
    return testdrivers::RegisterScanDevice(driver, Control, nullptr);
}
