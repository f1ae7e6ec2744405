// SPDX-License-Identifier: GPL-2.0-or-later
// Registers "CFGSNAP" and answers with two records whose bus numbers have the top bit set, as a
// driver may return them: 0x80000000 (device 3, function 1) and 0xffffffff (device 0).

#include "tests/drivers/scan_test_driver.h"

namespace {

constexpr testdrivers::ScriptedRecord kRecords[] = {
    {0x23, 0x80000000u, 0x8086, 0x7010, 0x010180, 0x00, 0x11, sizeof(cfgsnap::ScanRecord)},
    {0x00, 0xffffffffu, 0x8086, 0x1237, 0x060000, 0x00, 0x22, sizeof(cfgsnap::ScanRecord)},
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
