// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/guarded_buffer.h"

#include "platform/win32_errors.h"

#include <cstring>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

Result<GuardedBuffer> GuardedBuffer::create(std::size_t size)
{
    GuardedBuffer buffer;
    if (size == 0)
        return buffer;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t body = (size + page - 1) / page * page;
    const std::size_t total = body + 2 * page;
    void* mapping = ::mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return Failure{win32::ERROR_NOT_ENOUGH_MEMORY};
    auto* bodyStart = static_cast<unsigned char*>(mapping) + page;
    if (::mprotect(bodyStart, body, PROT_READ | PROT_WRITE) != 0) {
        ::munmap(mapping, total);
        return Failure{win32::ERROR_NOT_ENOUGH_MEMORY};
    }
    buffer.m_mapping = mapping;
    buffer.m_mappingSize = total;
    // The last byte of the buffer is the last byte before the guard page.
    buffer.m_data = bodyStart + body - size;
    buffer.m_size = size;
    return buffer;
}

GuardedBuffer::~GuardedBuffer()
{
    release();
}

GuardedBuffer::GuardedBuffer(GuardedBuffer&& other) noexcept
    : m_mapping(std::exchange(other.m_mapping, nullptr)), m_mappingSize(std::exchange(other.m_mappingSize, 0)),
      m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

GuardedBuffer& GuardedBuffer::operator=(GuardedBuffer&& other) noexcept
{
    if (this != &other) {
        release();
        m_mapping = std::exchange(other.m_mapping, nullptr);
        m_mappingSize = std::exchange(other.m_mappingSize, 0);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void GuardedBuffer::clear()
{
    if (m_size != 0)
        std::memset(m_data, 0, m_size);
}

void GuardedBuffer::release()
{
    if (m_mapping != nullptr)
        ::munmap(m_mapping, m_mappingSize);
    m_mapping = nullptr;
    m_data = nullptr;
    m_size = 0;
}

} // namespace platform
