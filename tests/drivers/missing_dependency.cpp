// SPDX-License-Identifier: GPL-2.0-or-later
// A driver linked against a library that is not where the loader looks for it, so the image
// itself is well-formed but cannot be loaded.

#include "platform/kernel_driver_abi.h"

extern "C" SlotweaveStatus SlotweaveAbsentRoutine(void);

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver*)
{
    return SlotweaveAbsentRoutine();
}
