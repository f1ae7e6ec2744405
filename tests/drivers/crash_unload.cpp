// SPDX-License-Identifier: GPL-2.0-or-later
// Registers "CFGSNAP" with one record (0:0:0, 8086:1237, class 0x060000, seed 0x31) and
// crashes in its unload routine when the service is stopped.

#include "tests/drivers/scan_test_driver.h"

#include <csignal>

namespace {

constexpr testdrivers::ScriptedRecord kRecords[] = {
    {0x00, 0, 0x8086, 0x1237, 0x060000, 0x00, 0x31, sizeof(cfgsnap::ScanRecord)},
};

SlotweaveStatus Control(void*, std::uint32_t code, const void*, std::uint32_t, void* output, std::uint32_t outputSize,
                        std::uint32_t* bytesReturned)
{
    static const testdrivers::ScanScript script{kRecords, std::size(kRecords), 0};
    return testdrivers::ScanControl(script, code, output, outputSize, bytesReturned);
}

SlotweaveStatus Unload(void*)
{
    std::raise(SIGSEGV);
    return 0;
}

} // namespace

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver* driver)
{
    return testdrivers::RegisterScanDevice(driver, Control, Unload);
}
