// SPDX-License-Identifier: GPL-2.0-or-later
// A driver whose static constructor ends the process that loads it, with exit status 3.

#include "platform/kernel_driver_abi.h"

#include <cstdlib>

namespace {

__attribute__((constructor)) void ExitWhileLoading()
{
    std::exit(3);
}

} // namespace

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver*)
{
    return 0;
}
