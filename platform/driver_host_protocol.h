// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the program and its driver host say to each other over the host's standard input, a
// local sequenced-packet socket: one message per request and one per reply, each a fixed header
// followed by its payload. The host speaks first, with a Hello, once it is ready.
//
// Shared by both sides, and plain data: the reader of a message checks every size against what
// it asked for, since the driver runs inside the host and may have written anything.

#include <cstddef>
#include <cstdint>

namespace platform::hostproto {

enum Operation : std::uint32_t {
    Hello = 1,   // host -> program, unasked; flags: kHostElevated
    Load = 2,    // payload: service name; carries the image's descriptor; reply payload: device name
    Open = 3,    // the device is opened
    Close = 4,   // the device is closed
    Control = 5, // code, input payload, outputSize; reply payload: the bytes returned
    Unload = 6,  // the driver's unload routine; on success the host ends after its reply
    // payload: InstalledImage, then the service name; reply payload: device name. The host opens
    // the driver image installed with it, by the path fixed when it was built, and no other.
    LoadInstalled = 7,
};

// What the program expects the installed image to be: the file it holds. A host that finds
// another file at its installed path refuses to load it (ERROR_ACCESS_DENIED).
struct InstalledImage {
    std::uint64_t device;
    std::uint64_t inode;
};

struct Request {
    std::uint32_t operation;
    std::uint32_t code;
    std::uint32_t outputSize;
    std::uint32_t reserved;
};

struct Reply {
    std::uint32_t operation; // the request's
    std::uint32_t status;    // 0 or the Win32 code of the failure
    std::uint32_t flags;
    std::uint32_t count; // Control: the byte count the driver reported, at most the payload's size
};

// Hello: the host runs with more rights than the program that started it.
inline constexpr std::uint32_t kHostElevated = 1u;
// Load: the driver would read more with administrator rights than it can now.
inline constexpr std::uint32_t kDriverWantsRights = 2u;
// Control of a list request (the driver's listFirstCode or listNextCode): the payload is not
// one answer but a ListAnswers, then the answers of this request and of the next-entry
// requests the host ran ahead, each a ListAnswer and its bytes, ending with the first that
// failed or where the message is full. The reply's own status and count are 0.
inline constexpr std::uint32_t kListAnswers = 4u;
// The most a reply with kListAnswers carries: one packet of the channel.
inline constexpr std::uint32_t kMaxListAnswersSize = 60 * 1024;

struct ListAnswers {
    std::uint32_t nextCode;     // the request that the answers after the first answer
    std::uint32_t outputSize;   // the output size they were run with
    std::uint32_t directOutput; // 1: each answer is the whole output, as the driver left it
};

struct ListAnswer {
    std::uint32_t status; // 0 or the request's Win32 code
    std::uint32_t copied; // bytes of output that follow
    std::uint32_t count;  // the count the driver reported
};
static_assert(sizeof(ListAnswer) == 12 && sizeof(ListAnswers) == 12);

// The most that one request or reply carries besides its header. A request larger than this
// fails before it is sent; a reply larger than this is a broken host.
inline constexpr std::uint32_t kMaxPayload = 1u << 20;
inline constexpr std::size_t kMaxMessage = sizeof(Reply) + kMaxPayload;

static_assert(sizeof(Request) == 16 && sizeof(Reply) == 16 && sizeof(InstalledImage) == 16);

} // namespace platform::hostproto
