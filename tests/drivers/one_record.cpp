// SPDX-License-Identifier: GPL-2.0-or-later
// Registers "CFGSNAP" and answers with exactly one record, bus 2, device 3, function 1, whose
// slot number also has reserved bits 8-31 set (0x5a5a5a23); the next request ends the scan.

#include "tests/drivers/scan_test_driver.h"

namespace {

constexpr testdrivers::ScriptedRecord kRecords[] = {
    {0x5a5a5a23, 2, 0x8086, 0x7010, 0x010180, 0x00, 0x11, sizeof(cfgsnap::ScanRecord)},
};

SlotweaveStatus Control(void*, std::uint32_t code, const void*, std::uint32_t, void* output, std::uint32_t outputSize,
                        std::uint32_t* bytesReturned)
{
    static const testdrivers::ScanScript script{kRecords, std::size(kRecords), 0};
    return testdrivers::ScanControl(script, code, output, outputSize, bytesReturned);
}

} // namespace

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver* driver)
{
    return testdrivers::RegisterScanDevice(driver, Control, nullptr);
}
