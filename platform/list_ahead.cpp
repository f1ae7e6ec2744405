// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/list_ahead.h"

#include "platform/driver_host_protocol.h"
#include "platform/win32_errors.h"

#include <cstring>

namespace platform {

namespace proto = hostproto;

bool ListAhead::fill(const unsigned char* payload, std::size_t size, std::uint32_t outputSize)
{
    clear();
    proto::ListAnswers batch{};
    if (size < sizeof batch)
        return false;
    std::memcpy(&batch, payload, sizeof batch);
    if (batch.outputSize != outputSize)
        return false;
    std::vector<Answer> answers;
    bool failed = false;
    for (std::size_t at = sizeof batch; at < size;) {
        proto::ListAnswer answer{};
        if (failed || size - at < sizeof answer)
            return false;
        std::memcpy(&answer, payload + at, sizeof answer);
        at += sizeof answer;
        if (answer.copied > outputSize || answer.copied > size - at)
            return false;
        if (answer.count > answer.copied)
            return false;
        if (answer.status != 0 && answer.copied != 0)
            return false;
        answers.push_back(Answer{answer.status, answer.count, at, answer.copied});
        at += answer.copied;
        failed = answer.status != 0;
    }
    if (answers.empty())
        return false;
    m_bytes.assign(payload, payload + size);
    m_answers = std::move(answers);
    m_nextCode = batch.nextCode;
    m_outputSize = outputSize;
    m_directOutput = batch.directOutput != 0;
    return true;
}

Result<std::uint32_t> ListAhead::takeFirst(void* output)
{
    return take(output, m_outputSize);
}

std::optional<Result<std::uint32_t>> ListAhead::answer(std::uint32_t code, std::uint32_t outputSize, void* output)
{
    if (empty() || code != m_nextCode)
        return std::nullopt;
    const Answer& next = m_answers[m_next];
    if (next.status != 0 && outputSize != m_outputSize)
        return std::nullopt; // the end of the list, as the driver answers it for this size
    if (next.status == 0 && outputSize < m_outputSize)
        return Result<std::uint32_t>(Failure{win32::ERROR_INSUFFICIENT_BUFFER});
    return take(output, outputSize);
}

Result<std::uint32_t> ListAhead::take(void* output, std::uint32_t outputSize)
{
    if (m_next >= m_answers.size())
        return Failure{win32::ERROR_INVALID_DATA};
    const Answer answer = m_answers[m_next++];
    if (m_next == m_answers.size())
        clear();
    else if (answer.status != 0)
        clear();
    if (answer.status != 0)
        return Failure{answer.status};
    if (answer.copied != 0)
        std::memcpy(output, m_bytes.data() + answer.offset, answer.copied);
    // A driver of direct output hands back its whole buffer, zeroed where it wrote nothing.
    if (m_directOutput && outputSize > answer.copied)
        std::memset(static_cast<unsigned char*>(output) + answer.copied, 0, outputSize - answer.copied);
    return answer.count;
}

void ListAhead::clear()
{
    m_answers.clear();
    m_next = 0;
}

} // namespace platform
