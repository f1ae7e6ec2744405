// SPDX-License-Identifier: GPL-2.0-or-later
// A driver whose static constructor never returns.

#include "platform/kernel_driver_abi.h"

#include <unistd.h>

namespace {

__attribute__((constructor)) void BlockWhileLoading()
{
    for (;;)
        ::pause();
}

} // namespace

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver*)
{
    return 0;
}
