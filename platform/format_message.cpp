// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/format_message.h"

#include "platform/last_error.h"
#include "platform/message_table.h"
#include "platform/never_destroyed.h"
#include "platform/win32_errors.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace win32 {
namespace {

constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;

// Language ids the table answers: neutral, the user's and the system's default, and English.
bool IsSupportedLanguage(DWORD languageId)
{
    switch (languageId) {
    case 0x0000: // neutral: the system's own choice
    case 0x0400: // the user's default
    case 0x0800: // the system's default
    case 0x0009: // English
    case 0x0409: // English (United States)
        return true;
    default:
        return false;
    }
}

// The blocks that FormatMessageA allocated and LocalFree has not yet released, so that
// LocalFree can refuse a pointer that is not one of them instead of freeing it. The addresses
// are kept scrambled: the set must not count as a reference to the blocks, or a caller that
// never releases its block would hide that leak from the leak checker.
class LocalAllocations {
public:
    void add(void* block)
    {
        std::lock_guard lock(m_mutex);
        m_blocks.insert(scramble(block));
    }

    bool remove(void* block)
    {
        std::lock_guard lock(m_mutex);
        return m_blocks.erase(scramble(block)) != 0;
    }

private:
    static std::uintptr_t scramble(void* block) { return reinterpret_cast<std::uintptr_t>(block) ^ kMask; }

    static constexpr std::uintptr_t kMask = static_cast<std::uintptr_t>(0xA5A5A5A5A5A5A5A5ull);
    std::mutex m_mutex;
    std::unordered_set<std::uintptr_t> m_blocks;
};

LocalAllocations& Allocations()
{
    static platform::NeverDestroyed<LocalAllocations> allocations;
    return allocations.get();
}

} // namespace

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                     va_list* arguments)
{
    // Only the system's table is a message source here; the texts carry no inserts, so the
    // arguments are never read.
    (void)source;
    (void)arguments;
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 ||
        (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) || buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!IsSupportedLanguage(languageId)) {
        SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
        return 0;
    }
    const std::optional<std::string_view> text = platform::MessageText(messageId);
    if (!text) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }

    const std::size_t length = text->size();
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        const std::size_t capacity = std::max<std::size_t>(length + 1, size);
        char* block = static_cast<char*>(std::malloc(capacity));
        if (block == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(block, text->data(), length);
        block[length] = '\0';
        Allocations().add(block);
        *reinterpret_cast<char**>(buffer) = block;
    } else {
        if (length + 1 > size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(buffer, text->data(), length);
        buffer[length] = '\0';
    }
    return static_cast<DWORD>(length);
}

HLOCAL LocalFree(HLOCAL memory)
{
    if (memory == nullptr)
        return nullptr;
    if (!Allocations().remove(memory)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    std::free(memory);
    return nullptr;
}

} // namespace win32
