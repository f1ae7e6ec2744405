// SPDX-License-Identifier: GPL-2.0-or-later
// Registers "CFGSNAP" and answers every request by writing 4096 bytes past the end of the
// output buffer.

#include "tests/drivers/scan_test_driver.h"

namespace {

SlotweaveStatus Control(void*, std::uint32_t, const void*, std::uint32_t, void* output, std::uint32_t outputSize,
                        std::uint32_t* bytesReturned)
{
    volatile unsigned char* bytes = static_cast<unsigned char*>(output);
    for (std::size_t i = 0; i < outputSize + 4096u; ++i)
        bytes[i] = 0xee;
    *bytesReturned = outputSize;
    return 0;
}

} // namespace

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver* driver)
{
    return testdrivers::RegisterScanDevice(driver, Control, nullptr);
}
