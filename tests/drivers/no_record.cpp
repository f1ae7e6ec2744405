// SPDX-License-Identifier: GPL-2.0-or-later
// Registers "CFGSNAP" and answers the first scan request with FALSE and ERROR_NO_MORE_ITEMS:
// a bus without a single function.

#include "tests/drivers/scan_test_driver.h"

namespace {

SlotweaveStatus Control(void*, std::uint32_t code, const void*, std::uint32_t, void* output, std::uint32_t outputSize,
                        std::uint32_t* bytesReturned)
{
    static const testdrivers::ScanScript script{nullptr, 0, win32::ERROR_NO_MORE_ITEMS};
    return testdrivers::ScanControl(script, code, output, outputSize, bytesReturned);
}

} // namespace

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver* driver)
{
    return testdrivers::RegisterScanDevice(driver, Control, nullptr);
}
