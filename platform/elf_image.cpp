// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/elf_image.h"

#include "platform/win32_errors.h"

#include <cstring>
#include <vector>

#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

#if defined(__x86_64__)
constexpr unsigned kNativeMachine = EM_X86_64;
#elif defined(__i386__)
constexpr unsigned kNativeMachine = EM_386;
#elif defined(__aarch64__)
constexpr unsigned kNativeMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr unsigned kNativeMachine = EM_ARM;
#elif defined(__riscv)
constexpr unsigned kNativeMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr unsigned kNativeMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr unsigned kNativeMachine = EM_S390;
#else
#error "the native ELF machine of this processor is not known"
#endif

constexpr unsigned char kNativeClass = sizeof(ElfW(Addr)) == 8 ? ELFCLASS64 : ELFCLASS32;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kNativeData = ELFDATA2LSB;
#else
constexpr unsigned char kNativeData = ELFDATA2MSB;
#endif

bool ReadAt(int fd, void* buffer, std::size_t size, off_t offset)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether [offset, offset + size) lies inside a file of `fileSize` bytes, without overflow.
bool FitsInFile(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize)
{
    return offset <= fileSize && size <= fileSize - offset;
}

} // namespace

ElfKind InspectElf(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return ElfKind::NotAnImage;
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);

    unsigned char ident[EI_NIDENT];
    if (!ReadAt(fd, ident, sizeof ident, 0) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return ElfKind::NotAnImage;
    if ((ident[EI_CLASS] != ELFCLASS32 && ident[EI_CLASS] != ELFCLASS64) ||
        (ident[EI_DATA] != ELFDATA2LSB && ident[EI_DATA] != ELFDATA2MSB) || ident[EI_VERSION] != EV_CURRENT)
        return ElfKind::NotAnImage;
    // Another word size or byte order is foreign before the rest of the header is read, since
    // that header has another layout then.
    if (ident[EI_CLASS] != kNativeClass || ident[EI_DATA] != kNativeData)
        return ElfKind::ForeignImage;

    ElfW(Ehdr) header;
    if (!ReadAt(fd, &header, sizeof header, 0))
        return ElfKind::NotAnImage;
    if (header.e_machine != kNativeMachine)
        return ElfKind::ForeignImage;
    if (header.e_version != EV_CURRENT || (header.e_type != ET_DYN && header.e_type != ET_EXEC))
        return ElfKind::NotAnImage;
    if (header.e_phnum == 0 || header.e_phnum == PN_XNUM || header.e_phentsize != sizeof(ElfW(Phdr)))
        return ElfKind::NotAnImage;

    const std::uint64_t tableSize = std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
    if (!FitsInFile(header.e_phoff, tableSize, fileSize))
        return ElfKind::NotAnImage;
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!ReadAt(fd, segments.data(), tableSize, static_cast<off_t>(header.e_phoff)))
        return ElfKind::NotAnImage;

    bool loadable = false;
    bool interpreter = false;
    for (const ElfW(Phdr) & segment : segments) {
        interpreter = interpreter || segment.p_type == PT_INTERP;
        if (segment.p_type != PT_LOAD)
            continue;
        if (!FitsInFile(segment.p_offset, segment.p_filesz, fileSize))
            return ElfKind::NotAnImage;
        loadable = true;
    }
    if (!loadable)
        return ElfKind::NotAnImage;
    // A position-independent executable is ET_DYN too; its program interpreter gives it away.
    return header.e_type == ET_DYN && !interpreter ? ElfKind::SharedObject : ElfKind::Executable;
}

win32::DWORD LoadErrorCode(ElfKind kind)
{
    switch (kind) {
    case ElfKind::SharedObject:
        return 0;
    case ElfKind::ForeignImage:
        return win32::ERROR_EXE_MACHINE_TYPE_MISMATCH;
    case ElfKind::Executable:
    case ElfKind::NotAnImage:
        break;
    }
    return win32::ERROR_BAD_EXE_FORMAT;
}

} // namespace platform
