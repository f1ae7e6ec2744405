// SPDX-License-Identifier: GPL-2.0-or-later
#include "driverhost/supervisor.h"

#include "platform/unique_fd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace driverhost {
namespace {

using platform::UniqueFd;

// The processes whose parent is `parent`, from /proc: a driver's processes that outlived their
// own parents have been handed to the supervisor, the reaper of everything below it.
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc)
        return children;
    while (const dirent* entry = ::readdir(proc.get())) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        UniqueFd stat(::open(path, O_RDONLY | O_CLOEXEC));
        char text[512];
        const ssize_t length = stat.valid() ? ::read(stat.get(), text, sizeof text - 1) : -1;
        if (length <= 0)
            continue;
        text[length] = '\0';
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const char* close = std::strrchr(text, ')');
        char state = 0;
        long ppid = 0;
        if (close != nullptr && std::sscanf(close + 1, " %c %ld", &state, &ppid) == 2 && ppid == parent)
            children.push_back(static_cast<pid_t>(pid));
    }
    return children;
}

// Kills and reaps every process below this one. A killed process's own children come to this
// one in turn, so it goes on until none is left. As the reaper of everything below it, this
// process has no child at all exactly when nothing of the driver is left: only then is the
// (costly) look through /proc spared.
void EndEveryDescendant()
{
    const pid_t self = ::getpid();
    for (;;) {
        const pid_t reaped = ::waitpid(-1, nullptr, WNOHANG);
        if (reaped < 0 && errno == ECHILD)
            return;
        if (reaped < 0 && errno != EINTR)
            return;
        if (reaped != 0)
            continue;
        const std::vector<pid_t> children = ChildrenOf(self);
        for (pid_t child : children)
            ::kill(child, SIGKILL);
        if (children.empty())
            ::usleep(1000); // a child that /proc did not list yet
        else if (::waitpid(-1, nullptr, 0) < 0 && errno != EINTR)
            return;
    }
}

UniqueFd ProcessHandle(pid_t pid)
{
    return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

} // namespace

int RunSupervised(int channel, const std::function<int()>& session)
{
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::perror("slotweave-driver-host: prctl(PR_SET_CHILD_SUBREAPER)");
        return 1;
    }
    const pid_t supervisor = ::getpid();
    const pid_t worker = ::fork();
    if (worker < 0) {
        std::perror("slotweave-driver-host: fork");
        return 1;
    }
    if (worker == 0) {
        // Should the supervisor go first, the session goes with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != supervisor)
            std::_Exit(1);
        std::_Exit(session());
    }

    const UniqueFd workerHandle = ProcessHandle(worker);
    int status = 0;
    bool ended = false;
    while (!ended) {
        pollfd watched[2] = {{channel, 0, 0}, {workerHandle.get(), POLLIN, 0}};
        // Without a process handle (an old kernel) the worker is looked at every few ms.
        const int ready = ::poll(watched, workerHandle.valid() ? 2 : 1, workerHandle.valid() ? -1 : 5);
        if (ready < 0 && errno != EINTR)
            break;
        const pid_t gone = ::waitpid(worker, &status, WNOHANG);
        if (gone == worker || (gone < 0 && errno == ECHILD)) {
            ended = gone == worker;
            break;
        }
        if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            break; // the program has gone: nothing of the driver may stay
    }
    if (!ended)
        ::kill(worker, SIGKILL);
    EndEveryDescendant();
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace driverhost
