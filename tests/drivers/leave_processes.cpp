// SPDX-License-Identifier: GPL-2.0-or-later
// Registers "CFGSNAP" with one record (0:0:0, 8086:1237, class 0x060000, seed 0x31) and, in its
// entry point, starts two processes meant to outlive their host: one that leaves the host's
// session, ignores hang-ups and lets its own parent go (a daemon), and one that keeps the host's
// socket and sleeps. Their process IDs go, one per line, to the file named by
// SLOTWEAVE_TEST_PIDS_FILE.

#include "tests/drivers/scan_test_driver.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace {

void Note(pid_t pid)
{
    const char* file = std::getenv("SLOTWEAVE_TEST_PIDS_FILE");
    if (file == nullptr)
        return;
    if (FILE* out = std::fopen(file, "a")) {
        std::fprintf(out, "%d\n", static_cast<int>(pid));
        std::fclose(out);
    }
}

[[noreturn]] void SleepForever()
{
    for (;;)
        ::pause();
}

void StartDaemon()
{
    const pid_t first = ::fork();
    if (first == 0) {
        ::setsid();
        std::signal(SIGHUP, SIG_IGN);
        const pid_t daemon = ::fork();
        if (daemon == 0) {
            ::close(STDIN_FILENO);
            SleepForever();
        }
        // Noted before the entry point goes on, which waits for this process.
        if (daemon > 0)
            Note(daemon);
        ::_exit(0);
    }
    if (first > 0)
        ::waitpid(first, nullptr, 0);
}

void StartSocketKeeper()
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGHUP, SIG_IGN);
        SleepForever();
    }
    if (child > 0)
        Note(child);
}

} // namespace

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver* driver)
{
    StartDaemon();
    StartSocketKeeper();
    return testdrivers::RegisterScanDevice(driver, testdrivers::HostBridgeControl, nullptr);
}
