// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The answers a driver host sent ahead for a driver's list (driver_host_protocol.h,
// kListAnswers): the first answers the request that was made, the others the next-entry
// requests that follow it, which are then answered here without a round trip. Anything else
// asked in between drops them, and the host is asked again.

#include "platform/result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

class ListAhead {
public:
    // Takes a reply's payload. False, keeping nothing, when it is out of shape: a header or an
    // answer cut short, an answer longer than `outputSize`, a count beyond its bytes, a failure with bytes, nothing
    // after the header, or an answer after a failed one.
    bool fill(const unsigned char* payload, std::size_t size, std::uint32_t outputSize);
    // The first answer, for the request that brought them.
    Result<std::uint32_t> takeFirst(void* output);
    // The answer to a request of `code` with `outputSize` bytes of output, when it is here: the
    // next entry's (its bytes go to `output`); or, with less output than the list was run
    // with, ERROR_INSUFFICIENT_BUFFER, the entry staying for the next request. Nothing when the
    // request is another, or the end of the list is asked with another size: the driver answers.
    std::optional<Result<std::uint32_t>> answer(std::uint32_t code, std::uint32_t outputSize, void* output);
    bool empty() const { return m_next >= m_answers.size(); }
    void clear();

private:
    Result<std::uint32_t> take(void* output, std::uint32_t outputSize);

    struct Answer {
        std::uint32_t status;
        std::uint32_t count;
        std::size_t offset; // of its bytes in m_bytes
        std::uint32_t copied;
    };
    std::vector<unsigned char> m_bytes;
    std::vector<Answer> m_answers;
    std::size_t m_next = 0;
    std::uint32_t m_nextCode = 0;
    std::uint32_t m_outputSize = 0;
    bool m_directOutput = false;
};

} // namespace platform
