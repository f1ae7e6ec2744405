// SPDX-License-Identifier: GPL-2.0-or-later
// A well-formed image of this machine that exports no driver entry point, only a routine of
// another name.

#include "platform/kernel_driver_abi.h"

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverStart(SlotweaveDriver*)
{
    return 0;
}
