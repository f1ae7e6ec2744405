// SPDX-License-Identifier: GPL-2.0-or-later
// Registers "CFGSNAP" and numbers its functions: every next request answers with one more whole
// record, bus after bus, device after device. Built twice: without FUNCTION_LIMIT it never ends
// (past the last bus it starts again); with it, it ends after that many records, as one whole
// PCI domain of 65536 functions does.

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
#ifdef FUNCTION_LIMIT
    if (g_count >= FUNCTION_LIMIT)
        return win32::ERROR_NO_MORE_ITEMS;
#endif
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
