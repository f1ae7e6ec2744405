// Writes the driver files that no compiler produces, into the folder of the driver images:
//   make_bad_images <output folder> <a good driver image to cut short>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <elf.h>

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
    if (good.size() < 4096) {
        std::fprintf(stderr, "%s: %s is too small to cut short\n", argv[0], argv[2]);
        return 1;
    }
    // Half of a real image: the header is intact, the segments reach past the end.
    ok &= WriteFile(folder / "test_truncated.sys", good.data(), good.size() / 2);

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
