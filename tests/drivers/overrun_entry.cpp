// SPDX-License-Identifier: GPL-2.0-or-later
// An entry point that writes past the end of the structure it was given.

#include "platform/kernel_driver_abi.h"

#include <cstring>

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver* driver)
{
    // volatile: the compiler may not drop a write it can prove to be out of bounds.
    volatile unsigned char* bytes = reinterpret_cast<unsigned char*>(driver);
    for (std::size_t i = 0; i < sizeof *driver + 64; ++i)
        bytes[i] = 0xab;
    return 0;
}
