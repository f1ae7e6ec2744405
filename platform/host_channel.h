// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// One message at a time over a local sequenced-packet socket, as the program and its driver
// host exchange them (platform/driver_host_protocol.h). Sends never raise SIGPIPE; receives wait
// at most a given time and report a message that did not fit instead of cutting it silently.

#include "platform/result.h"
#include "platform/unique_fd.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// A receive buffer whose growth leaves the new bytes as they are: a message is read into the
// front of it, and zeroing the rest (a megabyte for the largest message) would only fault in
// pages that no message of the size usually sent ever touches.
template <typename T> struct UninitializedAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = UninitializedAllocator<U>;
    };
    using std::allocator<T>::allocator;
    template <typename U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <typename U, typename... Arguments> void construct(U* place, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};
using ChannelBuffer = std::vector<unsigned char, UninitializedAllocator<unsigned char>>;

struct ChannelMessage {
    std::size_t size = 0; // bytes received into the caller's buffer
    UniqueFd descriptor;  // a descriptor that came with the message, if any
};

// Sends header and payload as one message, with `descriptor` attached when it is not -1. A peer
// that has gone fails with ERROR_PROCESS_ABORTED.
Status SendChannelMessage(int socket, const void* header, std::size_t headerSize, const void* payload,
                          std::size_t payloadSize, int descriptor = -1);

// Waits for the next message of at most `maxSize` bytes and puts it at the start of `buffer`,
// which grows to `maxSize` and is kept for the next call; nullopt waits as long as it takes.
// ERROR_PROCESS_ABORTED when the peer has gone, ERROR_TIMEOUT when nothing came in time,
// ERROR_INSUFFICIENT_BUFFER when the message was larger than `maxSize`.
Result<ChannelMessage> ReceiveChannelMessage(int socket, ChannelBuffer& buffer, std::size_t maxSize,
                                             std::optional<std::chrono::milliseconds> timeout);

} // namespace platform
