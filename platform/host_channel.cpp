// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host_channel.h"

#include "platform/win32_errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long a receiver looks for the answer before it goes to sleep. The program and its driver
// host take turns: each request is answered in a few microseconds, but a sleeping process that
// is woken from another processor costs tens of microseconds on a virtual machine, more than the
// request itself. Looking a little longer first keeps both sides awake through a scan; on one
// processor looking only delays the other side, so it is skipped there.
constexpr auto kLookBeforeSleeping = std::chrono::microseconds(50);

bool MoreThanOneProcessor()
{
    static const bool many = [] {
        cpu_set_t usable;
        CPU_ZERO(&usable);
        return ::sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) > 1;
    }();
    return many;
}

bool ReadableWithin(int socket, Clock::duration budget)
{
    const Clock::time_point until = Clock::now() + budget;
    do {
        pollfd entry{socket, POLLIN, 0};
        if (::poll(&entry, 1, 0) != 0)
            return true; // readable, or an error for the receive to report
    } while (Clock::now() < until);
    return false;
}

// Waits until the socket can be read; false when the time ran out.
bool WaitReadable(int socket, std::optional<Clock::time_point> deadline)
{
    if (MoreThanOneProcessor() && ReadableWithin(socket, kLookBeforeSleeping))
        return true;
    for (;;) {
        int wait = -1;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            wait = static_cast<int>(std::min<long long>(left.count() + 1, 1 << 30));
        }
        pollfd entry{socket, POLLIN, 0};
        const int ready = ::poll(&entry, 1, wait);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return true; // let the receive report what is wrong
    }
}

} // namespace

Status SendChannelMessage(int socket, const void* header, std::size_t headerSize, const void* payload,
                          std::size_t payloadSize, int descriptor)
{
    iovec parts[2] = {{const_cast<void*>(header), headerSize}, {const_cast<void*>(payload), payloadSize}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = payloadSize != 0 ? 2 : 1;
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(int))] = {};
    if (descriptor >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* attached = CMSG_FIRSTHDR(&message);
        attached->cmsg_level = SOL_SOCKET;
        attached->cmsg_type = SCM_RIGHTS;
        attached->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(attached), &descriptor, sizeof(int));
    }
    for (;;) {
        const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (sent >= 0)
            return {};
        if (errno == EINTR)
            continue;
        if (errno == ENOMEM || errno == ENOBUFS)
            return Failure{win32::ERROR_NOT_ENOUGH_MEMORY};
        if (errno == EMSGSIZE)
            return Failure{win32::ERROR_INVALID_PARAMETER};
        return Failure{win32::ERROR_PROCESS_ABORTED};
    }
}

Result<ChannelMessage> ReceiveChannelMessage(int socket, std::vector<unsigned char>& buffer, std::size_t maxSize,
                                             std::optional<std::chrono::milliseconds> timeout)
{
    std::optional<Clock::time_point> deadline;
    if (timeout)
        deadline = Clock::now() + *timeout;
    ChannelMessage received;
    try {
        if (buffer.size() < maxSize)
            buffer.resize(maxSize);
    } catch (const std::bad_alloc&) {
        return Failure{win32::ERROR_NOT_ENOUGH_MEMORY};
    }
    for (;;) {
        if (!WaitReadable(socket, deadline))
            return Failure{win32::ERROR_TIMEOUT};
        iovec part{buffer.data(), maxSize};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(int) * 4)] = {};
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t length = ::recvmsg(socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (length < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return Failure{win32::ERROR_PROCESS_ABORTED};
        }
        // Every descriptor that came along is owned here, wanted or not, so none leaks.
        for (cmsghdr* attached = CMSG_FIRSTHDR(&message); attached != nullptr;
             attached = CMSG_NXTHDR(&message, attached)) {
            if (attached->cmsg_level != SOL_SOCKET || attached->cmsg_type != SCM_RIGHTS)
                continue;
            const std::size_t count = (attached->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(attached) + i * sizeof(int), sizeof(int));
                if (!received.descriptor.valid())
                    received.descriptor.reset(fd);
                else
                    ::close(fd);
            }
        }
        if (length == 0)
            return Failure{win32::ERROR_PROCESS_ABORTED};
        if ((message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0)
            return Failure{win32::ERROR_INSUFFICIENT_BUFFER};
        received.size = static_cast<std::size_t>(length);
        return received;
    }
}

} // namespace platform
