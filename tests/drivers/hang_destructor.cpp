// SPDX-License-Identifier: GPL-2.0-or-later
// Registers "CFGSNAP" with one record (0:0:0, 8086:1237, class 0x060000, seed 0x31). Its unload
// routine succeeds, but a static object of the image never finishes its destructor, which runs
// when the host lets go of the image after the stop was answered.

#include "tests/drivers/scan_test_driver.h"

#include <unistd.h>

namespace {

struct NeverLetsGo {
    ~NeverLetsGo()
    {
        for (;;)
            ::pause();
    }
} g_neverLetsGo;

} // namespace

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver* driver)
{
    return testdrivers::RegisterScanDevice(driver, testdrivers::HostBridgeControl, nullptr);
}
