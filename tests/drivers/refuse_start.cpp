// SPDX-License-Identifier: GPL-2.0-or-later
// An entry point that refuses to start, with ERROR_GEN_FAILURE.

#include "platform/kernel_driver_abi.h"
#include "platform/win32_errors.h"

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver*)
{
    return win32::ERROR_GEN_FAILURE;
}
