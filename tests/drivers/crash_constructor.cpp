// SPDX-License-Identifier: GPL-2.0-or-later
// A driver whose static constructor crashes while the image is being loaded.

#include "platform/kernel_driver_abi.h"

#include <csignal>

namespace {

__attribute__((constructor)) void CrashWhileLoading()
{
    // A write through a null pointer that the compiler cannot see to be null.
    int* volatile nowhere = nullptr;
    *nowhere = 1;
    std::raise(SIGSEGV);
}

} // namespace

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver*)
{
    return 0;
}
