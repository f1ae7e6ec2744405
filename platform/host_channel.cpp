// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/host_channel.h"

#include "platform/wait_pump.h"
#include "platform/win32_errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include <poll.h>
#include <sys/socket.h>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Every message starts with its length. A message up to kPacketBytes goes as one packet; a
// larger one is split, because one packet may not exceed the socket's buffer (212,992 bytes
// by default) and a larger one is refused by the kernel.
using MessageLength = std::uint32_t;
constexpr std::size_t kPacketBytes = 64 * 1024;

// Waits until the socket can be read; false when the time ran out. A thread with a wait pump
// (a window to keep alive) waits in slices and runs the pump between them.
bool WaitReadable(int socket, std::optional<Clock::time_point> deadline)
{
    PumpIfDue();
    for (;;) {
        long long wait = -1;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            wait = std::min<long long>(left.count() + 1, 1 << 30);
        }
        if (HasWaitPump())
            wait = wait < 0 ? kPumpInterval.count() : std::min<long long>(wait, kPumpInterval.count());
        pollfd entry{socket, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(wait));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return true; // let the receive report what is wrong
        PumpIfDue();
    }
}

Status SendPacket(int socket, msghdr& message)
{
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

// Takes ownership of every descriptor that came with a packet, so that none leaks; the first
// is kept in `kept`.
void AdoptDescriptors(msghdr& message, UniqueFd& kept)
{
    for (cmsghdr* attached = CMSG_FIRSTHDR(&message); attached != nullptr; attached = CMSG_NXTHDR(&message, attached)) {
        if (attached->cmsg_level != SOL_SOCKET || attached->cmsg_type != SCM_RIGHTS)
            continue;
        const std::size_t count = (attached->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(attached) + i * sizeof(int), sizeof(int));
            if (!kept.valid())
                kept.reset(fd);
            else
                ::close(fd);
        }
    }
}

// One packet into `parts`; its length, or the failure. Descriptors go to `descriptor`.
Result<std::size_t> ReceivePacket(int socket, iovec* parts, std::size_t partCount,
                                  std::optional<Clock::time_point> deadline, UniqueFd& descriptor)
{
    for (;;) {
        if (!WaitReadable(socket, deadline))
            return Failure{win32::ERROR_TIMEOUT};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = partCount;
        alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(int) * 4)] = {};
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t length = ::recvmsg(socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (length < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return Failure{win32::ERROR_PROCESS_ABORTED};
        }
        AdoptDescriptors(message, descriptor);
        if (length == 0)
            return Failure{win32::ERROR_PROCESS_ABORTED};
        if ((message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0)
            return Failure{win32::ERROR_INSUFFICIENT_BUFFER};
        return static_cast<std::size_t>(length);
    }
}

} // namespace

Status SendChannelMessage(int socket, const void* header, std::size_t headerSize, const void* payload,
                          std::size_t payloadSize, int descriptor)
{
    const std::size_t total = headerSize + payloadSize;
    if (total > std::numeric_limits<MessageLength>::max())
        return Failure{win32::ERROR_INVALID_PARAMETER};
    const MessageLength length = static_cast<MessageLength>(total);
    // The message as one run of bytes, cut into packets; the length and any descriptor go with
    // the first.
    const iovec pieces[2] = {{const_cast<void*>(header), headerSize}, {const_cast<void*>(payload), payloadSize}};
    std::size_t piece = 0;
    std::size_t within = 0;
    std::size_t left = total;
    bool first = true;
    while (first || left != 0) {
        iovec parts[3];
        std::size_t count = 0;
        std::size_t room = kPacketBytes;
        if (first) {
            parts[count++] = {const_cast<MessageLength*>(&length), sizeof length};
            room -= sizeof length;
        }
        while (room != 0 && piece < 2) {
            const std::size_t available = pieces[piece].iov_len - within;
            if (available == 0) {
                ++piece;
                within = 0;
                continue;
            }
            const std::size_t take = std::min(available, room);
            parts[count++] = {static_cast<unsigned char*>(pieces[piece].iov_base) + within, take};
            within += take;
            room -= take;
            left -= take;
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = count;
        alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(int))] = {};
        if (first && descriptor >= 0) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr* attached = CMSG_FIRSTHDR(&message);
            attached->cmsg_level = SOL_SOCKET;
            attached->cmsg_type = SCM_RIGHTS;
            attached->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(attached), &descriptor, sizeof(int));
        }
        if (Status sent = SendPacket(socket, message); !sent.ok())
            return sent;
        first = false;
    }
    return {};
}

Result<ChannelMessage> ReceiveChannelMessage(int socket, ChannelBuffer& buffer, std::size_t maxSize,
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
    MessageLength length = 0;
    iovec first[2] = {{&length, sizeof length}, {buffer.data(), std::min(maxSize, kPacketBytes - sizeof length)}};
    Result<std::size_t> got = ReceivePacket(socket, first, 2, deadline, received.descriptor);
    if (!got.ok())
        return Failure{got.error()};
    // A message is cut only into whole packets: a short first packet is the whole message.
    std::size_t have = got.value() >= sizeof length ? got.value() - sizeof length : 0;
    if (got.value() < sizeof length || have > length || (have < length && got.value() != kPacketBytes))
        return Failure{win32::ERROR_INVALID_DATA};
    if (length > maxSize)
        return Failure{win32::ERROR_INSUFFICIENT_BUFFER};
    // The rest of a long message, each packet no longer than what is missing.
    while (have < length) {
        iovec rest{buffer.data() + have, length - have};
        Result<std::size_t> more = ReceivePacket(socket, &rest, 1, deadline, received.descriptor);
        if (!more.ok())
            return Failure{more.error() == win32::ERROR_INSUFFICIENT_BUFFER ? win32::ERROR_INVALID_DATA : more.error()};
        have += more.value();
    }
    received.size = have;
    return received;
}

} // namespace platform
