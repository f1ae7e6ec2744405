// SPDX-License-Identifier: GPL-2.0-or-later
// An entry point that throws a C++ exception out through the C interface.

#include "platform/kernel_driver_abi.h"

#include <stdexcept>

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver*)
{
    throw std::runtime_error("the driver gives up");
}
