// SPDX-License-Identifier: GPL-2.0-or-later
// Registers "CFGSNAP" with one record (0:0:0, 8086:1237, class 0x060000, seed 0x31). Its unload
// routine succeeds, but a static object of the image never finishes its destructor, which runs
// when the host lets go of the image after the stop was answered.

#include "tests/drivers/scan_test_driver.h"

#include <unistd.h>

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
    return testdrivers::RegisterScanDevice(driver, Control, nullptr);
}
