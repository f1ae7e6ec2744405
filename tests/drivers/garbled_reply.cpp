// SPDX-License-Identifier: GPL-2.0-or-later
// Registers "CFGSNAP" and, instead of answering a scan request, writes into its host's socket
// (standard input): for the first request a few bytes that are no reply, for the next one a
// message larger than any record. A driver runs inside its host and can do this.

#include "tests/drivers/scan_test_driver.h"

#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace {

SlotweaveStatus Control(void*, std::uint32_t code, const void*, std::uint32_t, void*, std::uint32_t outputSize,
                        std::uint32_t* bytesReturned)
{
    if (code == cfgsnap::IOCTL_SCAN_FIRST) {
        (void)::send(STDIN_FILENO, "junk", 4, MSG_NOSIGNAL);
    } else {
        // A reply of the right shape (its length, then the header of a successful Control
        // request) with more payload than was asked for.
        std::vector<std::uint32_t> oversized(1 + 4 + (outputSize + 4096) / 4, 0);
        oversized[0] = static_cast<std::uint32_t>((oversized.size() - 1) * 4);
        oversized[1] = 5;
        (void)::send(STDIN_FILENO, oversized.data(), oversized.size() * 4, MSG_NOSIGNAL);
    }
    *bytesReturned = 0;
    return win32::ERROR_GEN_FAILURE;
}

} // namespace

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver* driver)
{
    return testdrivers::RegisterScanDevice(driver, Control, nullptr);
}
