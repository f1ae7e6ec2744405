// SPDX-License-Identifier: GPL-2.0-or-later
// Starts, but registers a device name with a backslash in it, which no device may have.

#include "platform/kernel_driver_abi.h"
#include "platform/win32_errors.h"

#include <cstring>

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver* driver)
{
    std::strcpy(driver->deviceName, "BAD\\NAME");
    return 0;
}
