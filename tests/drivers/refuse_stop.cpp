// SPDX-License-Identifier: GPL-2.0-or-later
// Registers "CFGSNAP" with one record (0:0:0) and refuses the first stop after each start with
// ERROR_INVALID_SERVICE_CONTROL, as a driver that cannot be unloaded does; the next stop
// succeeds, so a test can still remove it.

#include "tests/drivers/scan_test_driver.h"

namespace {

constexpr testdrivers::ScriptedRecord kRecords[] = {
    {0x00, 0, 0x8086, 0x1237, 0x060000, 0x00, 0x31, sizeof(cfgsnap::ScanRecord)},
};

bool g_refusedOnce = false;

SlotweaveStatus Control(void*, std::uint32_t code, const void*, std::uint32_t, void* output, std::uint32_t outputSize,
                        std::uint32_t* bytesReturned)
{
    static const testdrivers::ScanScript script{kRecords, std::size(kRecords), 0};
    return testdrivers::ScanControl(script, code, output, outputSize, bytesReturned);
}

SlotweaveStatus Unload(void*)
{
    if (!g_refusedOnce) {
        g_refusedOnce = true;
        return win32::ERROR_INVALID_SERVICE_CONTROL;
    }
    return 0;
}

} // namespace

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver* driver)
{
    g_refusedOnce = false;
    return testdrivers::RegisterScanDevice(driver, Control, Unload);
}
