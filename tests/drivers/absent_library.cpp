// SPDX-License-Identifier: GPL-2.0-or-later
// The library that test_missing_dependency.sys needs; built outside the folder of the images.

#include "platform/kernel_driver_abi.h"

extern "C" __attribute__((visibility("default"))) SlotweaveStatus SlotweaveAbsentRoutine(void)
{
    return 0;
}
