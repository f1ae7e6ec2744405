// SPDX-License-Identifier: GPL-2.0-or-later
// Registers "CFGSNAP" with one record (0:0:0, 8086:1237, class 0x060000, seed 0x31) and
// crashes in its unload routine when the service is stopped.

#include "tests/drivers/scan_test_driver.h"

#include <csignal>

namespace {

SlotweaveStatus Unload(void*)
{
    std::raise(SIGSEGV);
    return 0;
}

} // namespace

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver* driver)
{
    return testdrivers::RegisterScanDevice(driver, testdrivers::HostBridgeControl, Unload);
}
