// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the driver files that no compiler produces, into the folder of the driver images:
//   make_bad_images <output folder> <a good driver image to cut short>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <elf.h>
#include <link.h>

namespace {

bool WriteFile(const std::filesystem::path& path, const void* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// An ELF header with one loadable segment that covers the file, complete and consistent
// except for what makes it foreign: its word size or its machine.
template <typename Ehdr, typename Phdr> std::vector<unsigned char> CraftImage(unsigned char elfClass, unsigned machine)
{
    Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = elfClass;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = static_cast<decltype(header.e_machine)>(machine);
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof(Ehdr);
    header.e_ehsize = sizeof(Ehdr);
    header.e_phentsize = sizeof(Phdr);
    header.e_phnum = 1;

    Phdr segment{};
    segment.p_type = PT_LOAD;
    segment.p_flags = PF_R | PF_X;
    segment.p_offset = 0;
    segment.p_filesz = sizeof(Ehdr) + sizeof(Phdr);
    segment.p_memsz = segment.p_filesz;
    segment.p_align = 0x1000;

    std::vector<unsigned char> image(sizeof(Ehdr) + sizeof(Phdr));
    std::memcpy(image.data(), &header, sizeof header);
    std::memcpy(image.data() + sizeof header, &segment, sizeof segment);
    return image;
}

// Where the last loadable segment of a native image ends in the file, 0 if it is none.
std::size_t LoadableEnd(const std::vector<char>& image)
{
    ElfW(Ehdr) header;
    if (image.size() < sizeof header)
        return 0;
    std::memcpy(&header, image.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_phentsize != sizeof(ElfW(Phdr)) ||
        header.e_phoff + std::size_t{header.e_phnum} * sizeof(ElfW(Phdr)) > image.size())
        return 0;
    std::size_t end = 0;
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, image.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD)
            end = std::max<std::size_t>(end, segment.p_offset + segment.p_filesz);
    }
    return end <= image.size() ? end : 0;
}

// A copy of a native image with the flags of its first loadable segment cleared (one byte):
// the headers still describe a loadable image, but the dynamic loader crashes mapping it.
std::vector<char> WithoutFirstSegmentFlags(std::vector<char> image)
{
    ElfW(Ehdr) header;
    std::memcpy(&header, image.data(), sizeof header);
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        const std::size_t at = header.e_phoff + i * sizeof(ElfW(Phdr));
        ElfW(Phdr) segment;
        std::memcpy(&segment, image.data() + at, sizeof segment);
        if (segment.p_type == PT_LOAD) {
            image[at + offsetof(ElfW(Phdr), p_flags)] = 0;
            return image;
        }
    }
    return {};
}

// A copy of a native image whose DT_GNU_HASH entry points at address 0: the loader crashes
// reading the hash table there.
std::vector<char> WithoutGnuHash(std::vector<char> image)
{
    ElfW(Ehdr) header;
    std::memcpy(&header, image.data(), sizeof header);
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, image.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type != PT_DYNAMIC || segment.p_offset + segment.p_filesz > image.size())
            continue;
        for (std::size_t at = segment.p_offset; at + sizeof(ElfW(Dyn)) <= segment.p_offset + segment.p_filesz;
             at += sizeof(ElfW(Dyn))) {
            ElfW(Dyn) entry;
            std::memcpy(&entry, image.data() + at, sizeof entry);
            if (entry.d_tag == DT_GNU_HASH) {
                entry.d_un.d_ptr = 0;
                std::memcpy(image.data() + at, &entry, sizeof entry);
                return image;
            }
        }
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output folder> <driver image to cut short>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    bool ok = true;

    const std::string text = "This is a text file that someone named CFGSNAP.sys.\n";
    ok &= WriteFile(folder / "test_text_file.sys", text.data(), text.size());
    ok &= WriteFile(folder / "test_empty.sys", "", 0);

    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<char> good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t loadableEnd = LoadableEnd(good);
    if (loadableEnd == 0) {
        std::fprintf(stderr, "%s: %s is not an image of this machine\n", argv[0], argv[2]);
        return 1;
    }
    // A real image cut in the middle of its loadable contents: the headers are intact, the
    // segments reach past the end. (Cutting after the segments would leave a loadable image:
    // only symbol tables and debugging data follow them.)
    ok &= WriteFile(folder / "test_truncated.sys", good.data(), loadableEnd / 2);

    const std::vector<char> noFlags = WithoutFirstSegmentFlags(good);
    const std::vector<char> noGnuHash = WithoutGnuHash(good);
    if (noFlags.empty() || noGnuHash.empty()) {
        std::fprintf(stderr, "%s: %s has no loadable segment or no GNU hash table\n", argv[0], argv[2]);
        return 1;
    }
    ok &= WriteFile(folder / "test_damaged_segment_flags.sys", noFlags.data(), noFlags.size());
    ok &= WriteFile(folder / "test_damaged_gnu_hash.sys", noGnuHash.data(), noGnuHash.size());

#if defined(__x86_64__)
    constexpr unsigned kOtherMachine = EM_AARCH64;
#else
    constexpr unsigned kOtherMachine = EM_X86_64;
#endif
    const bool native64 = sizeof(void*) == 8;
    const std::vector<unsigned char> otherMachine = native64
                                                        ? CraftImage<Elf64_Ehdr, Elf64_Phdr>(ELFCLASS64, kOtherMachine)
                                                        : CraftImage<Elf32_Ehdr, Elf32_Phdr>(ELFCLASS32, kOtherMachine);
    ok &= WriteFile(folder / "test_other_machine.sys", otherMachine.data(), otherMachine.size());
    const std::vector<unsigned char> otherWordSize = native64
                                                         ? CraftImage<Elf32_Ehdr, Elf32_Phdr>(ELFCLASS32, EM_386)
                                                         : CraftImage<Elf64_Ehdr, Elf64_Phdr>(ELFCLASS64, EM_X86_64);
    ok &= WriteFile(folder / "test_other_word_size.sys", otherWordSize.data(), otherWordSize.size());

    if (!ok) {
        std::fprintf(stderr, "%s: cannot write the images into %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
