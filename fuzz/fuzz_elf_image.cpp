// SPDX-License-Identifier: GPL-2.0-or-later
// The ELF image check on any file contents: it reads the file only through the descriptor, never
// past its end, and gives one of its four kinds.

#include "platform/elf_image.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = memfd_create("image", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    const platform::ElfKind kind = platform::InspectElf(fd);
    close(fd);
    switch (kind) {
    case platform::ElfKind::SharedObject:
    case platform::ElfKind::Executable:
    case platform::ElfKind::ForeignImage:
    case platform::ElfKind::NotAnImage:
        break;
    default:
        std::abort();
    }
    (void)platform::LoadErrorCode(kind);
    return 0;
}
