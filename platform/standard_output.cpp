// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/standard_output.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace platform {
namespace {

// Keeps SIGPIPE from this thread while it lives; a SIGPIPE that a write raised meanwhile is
// taken off again, so that it neither ends the process now nor when the mask is restored.
class SigpipeBlock {
public:
    SigpipeBlock()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        m_wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        m_blocked = pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous) == 0;
    }
    ~SigpipeBlock()
    {
        if (!m_blocked)
            return;
        if (m_raised && !m_wasPending) {
            const timespec now{0, 0};
            while (sigtimedwait(&m_pipe, nullptr, &now) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

    bool active() const { return m_blocked; }
    void noteBrokenPipe() { m_raised = true; }

private:
    sigset_t m_pipe{};
    sigset_t m_previous{};
    bool m_wasPending = false;
    bool m_blocked = false;
    bool m_raised = false;
};

} // namespace

bool WriteToStandardOutput(std::string_view text)
{
    // Started with standard output closed, descriptor 1 may since have been given to a file of
    // our own, which is opened close-on-exec; an inherited output never is.
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFD);
    if (flags < 0 || (flags & FD_CLOEXEC) != 0)
        return false;
    // A pipe or terminal that has no room would make the write wait for a reader; a pipe
    // without one reports an error here already. A file is always ready.
    pollfd ready{STDOUT_FILENO, POLLOUT, 0};
    int polled = 0;
    do {
        polled = ::poll(&ready, 1, 0);
    } while (polled == -1 && errno == EINTR);
    if (polled != 1 || (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 || (ready.revents & POLLOUT) == 0)
        return false;

    SigpipeBlock block;
    if (!block.active())
        return false;
    // Room for one buffer is room for a line: a write of up to PIPE_BUF bytes goes in whole.
    // A longer text is cut rather than waited for.
    ssize_t written = 0;
    do {
        written = ::write(STDOUT_FILENO, text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0 && errno == EPIPE)
        block.noteBrokenPipe();
    if (written < 0 || static_cast<std::size_t>(written) != text.size())
        return false;
    return true;
}

} // namespace platform
