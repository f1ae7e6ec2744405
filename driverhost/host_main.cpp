// SPDX-License-Identifier: GPL-2.0-or-later
// slotweave-driver-host: runs one kernel-driver image for Slotweave's service manager, in a
// process of its own, so that whatever the driver does cannot take the program with it.
//
// Slotweave starts it with a local socket as standard input, directly or through an elevation
// command (pkexec). It is not meant to be run by hand.

#include "driverhost/host_session.h"
#include "driverhost/supervisor.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kChannel = STDIN_FILENO;

// Ends the host as soon as the program hangs up, even while the driver's code is stuck (a
// constructor that never returns, a request that blocks): the program cannot always kill a host
// that runs with more rights than it has.
void WatchForHangUp()
{
    pollfd entry{kChannel, 0, 0};
    for (;;) {
        if (::poll(&entry, 1, -1) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            std::_Exit(0);
    }
}

} // namespace

int main()
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(kChannel, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        std::fputs("slotweave-driver-host: runs only when Slotweave starts it\n", stderr);
        return 2;
    }
    // More rights than the program that made the socket: take nothing from the caller, and load
    // only the image installed with the host (see installed_image.h).
    const bool elevated = peer.uid != ::geteuid();
    if (elevated) {
        ::clearenv();
        ::setenv("PATH", "/usr/sbin:/usr/bin:/sbin:/bin", 1);
    }

    // A crashing driver is an expected event here; it leaves no core file behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(SIGPIPE, SIG_IGN);

    return driverhost::RunSupervised(kChannel, [elevated] {
        driverhost::HostSession session(kChannel, elevated);
        // The watch starts before any request is read, so before any of the driver's code runs.
        return session.run([] { std::thread(WatchForHangUp).detach(); });
    });
}
