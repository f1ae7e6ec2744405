// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A buffer that ends where an inaccessible page begins, with another such page before it. Code
// that writes past either end of it faults at once, instead of corrupting what lies beside:
// the driver host hands drivers their structures and output buffers this way, so that an
// overrun ends the host with a fault that the program reports.

#include "platform/result.h"

#include <cstddef>

namespace platform {

class GuardedBuffer {
public:
    // `size` bytes, zeroed; 0 gives an empty buffer whose data() is null.
    static Result<GuardedBuffer> create(std::size_t size);

    GuardedBuffer() = default;
    ~GuardedBuffer();
    GuardedBuffer(GuardedBuffer&& other) noexcept;
    GuardedBuffer& operator=(GuardedBuffer&& other) noexcept;
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    void clear();

private:
    void release();

    void* m_mapping = nullptr;
    std::size_t m_mappingSize = 0;
    void* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace platform
