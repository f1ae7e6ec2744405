// SPDX-License-Identifier: GPL-2.0-or-later
// Registers "CFGSNAP" and answers with three records on bus 0. The first (0:0:0) and the
// third (0:2:0) are written only up to offset 68, the end of the configuration header, and
// report 68 bytes; the second (0:1:0) is whole and has non-zero device-specific bytes. A
// caller that does not clear offsets 68-259 before each request thus shows the second
// function's device-specific bytes in the third.

#include "tests/drivers/scan_test_driver.h"

namespace {

constexpr std::uint32_t kShort = cfgsnap::kRecordDeviceSpecificBegin;

constexpr testdrivers::ScriptedRecord kRecords[] = {
    {0x00, 0, 0x8086, 0x1237, 0x060000, 0x00, 0x21, kShort},
    {0x01, 0, 0x8086, 0x7000, 0x060100, 0x80, 0x42, sizeof(cfgsnap::ScanRecord)},
    {0x02, 0, 0x1234, 0x1111, 0x030000, 0x00, 0x63, kShort},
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
