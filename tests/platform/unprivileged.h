// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// For tests about files that may not be read: root reads everything, so as root the check
// runs in a forked child that has given up root first.

#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platformtest {

// Runs `probe` as an ordinary user (in a child that becomes "nobody" when this process is
// root) and returns what it returned, 0 to 99; -1 when the child could not run it. The files
// involved must be reachable for that user.
inline int RunUnprivileged(const std::function<int()>& probe)
{
    if (geteuid() != 0)
        return probe();
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(100);
        _exit(probe() % 100);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) >= 100)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace platformtest
