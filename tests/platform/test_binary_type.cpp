// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/binary_type.h"

#include "platform/last_error.h"
#include "platform/win32_errors.h"
#include "tests/platform/driver_test_support.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include <elf.h>
#include <link.h>

namespace {

using namespace win32;

struct ImageCase {
    const char* name;
    const char* file; // a built file, found through testsupport::ImageFile
    BOOL expected;
    DWORD expectedError;
};

class BinaryTypeOfImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(BinaryTypeOfImage, ReportsNativeElfImagesAsThirtyTwoBitBinaries)
{
    const std::string path = platformtest::ImagePath(GetParam().file);
    DWORD type = 0xDEAD;
    SetLastError(0);
    EXPECT_EQ(GetBinaryTypeA(path.c_str(), &type), GetParam().expected);
    if (GetParam().expected) {
        EXPECT_EQ(type, SCS_32BIT_BINARY);
    } else {
        EXPECT_EQ(GetLastError(), GetParam().expectedError);
        EXPECT_EQ(type, 0xDEADu);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Images, BinaryTypeOfImage,
    ::testing::Values(ImageCase{"Cfgsnap", "CFGSNAP.sys", TRUE, 0},
                      ImageCase{"SharedObjectWithoutEntryPoint", "test_no_entry.sys", TRUE, 0},
                      ImageCase{"PositionIndependentExecutable", "platform_tests", TRUE, 0},
                      ImageCase{"TextFile", "test_text_file.sys", FALSE, ERROR_BAD_EXE_FORMAT},
                      ImageCase{"EmptyFile", "test_empty.sys", FALSE, ERROR_BAD_EXE_FORMAT},
                      ImageCase{"TruncatedElf", "test_truncated.sys", FALSE, ERROR_BAD_EXE_FORMAT},
                      ImageCase{"OtherMachine", "test_other_machine.sys", FALSE, ERROR_EXE_MACHINE_TYPE_MISMATCH},
                      ImageCase{"OtherWordSize", "test_other_word_size.sys", FALSE, ERROR_EXE_MACHINE_TYPE_MISMATCH},
                      ImageCase{"MissingFile", "no_such_driver.sys", FALSE, ERROR_FILE_NOT_FOUND},
                      ImageCase{"MissingFolder", "no_such_folder/CFGSNAP.sys", FALSE, ERROR_PATH_NOT_FOUND},
                      ImageCase{"Folder", ".", FALSE, ERROR_ACCESS_DENIED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BinaryType, NullArgumentsAreInvalidParameters)
{
    DWORD type = 0;
    SetLastError(0);
    EXPECT_FALSE(GetBinaryTypeA(nullptr, &type));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    const std::string path = platformtest::ImagePath("CFGSNAP.sys");
    SetLastError(0);
    EXPECT_FALSE(GetBinaryTypeA(path.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A good image with one header field spoilt: each field is checked on its own.
struct PatchCase {
    const char* name;
    std::function<void(std::vector<char>&)> patch;
    DWORD expectedError;
};

ElfW(Ehdr) & HeaderOf(std::vector<char>& image)
{
    return *reinterpret_cast<ElfW(Ehdr)*>(image.data());
}

class BinaryTypeOfPatchedImage : public ::testing::TestWithParam<PatchCase> {};

TEST_P(BinaryTypeOfPatchedImage, RejectsTheSpoiltField)
{
    std::ifstream in(platformtest::ImagePath("test_echo.sys"), std::ios::binary);
    std::vector<char> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(image.size(), sizeof(ElfW(Ehdr)));
    GetParam().patch(image);

    testsupport::TempDir folder;
    const std::string path = (folder / "patched.sys").string();
    std::ofstream(path, std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));

    DWORD type = 0xDEAD;
    SetLastError(0);
    EXPECT_FALSE(GetBinaryTypeA(path.c_str(), &type));
    EXPECT_EQ(GetLastError(), GetParam().expectedError);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, BinaryTypeOfPatchedImage,
    ::testing::Values(
        PatchCase{"Magic", [](std::vector<char>& i) { i[1] = 'X'; }, ERROR_BAD_EXE_FORMAT},
        PatchCase{"IdentVersion", [](std::vector<char>& i) { i[EI_VERSION] = 0; }, ERROR_BAD_EXE_FORMAT},
        PatchCase{"ByteOrder", [](std::vector<char>& i) { i[EI_DATA] = ELFDATA2MSB; }, ERROR_EXE_MACHINE_TYPE_MISMATCH},
        PatchCase{"Machine", [](std::vector<char>& i) { HeaderOf(i).e_machine = EM_SPARC; },
                  ERROR_EXE_MACHINE_TYPE_MISMATCH},
        PatchCase{"RelocatableObject", [](std::vector<char>& i) { HeaderOf(i).e_type = ET_REL; }, ERROR_BAD_EXE_FORMAT},
        PatchCase{"NoProgramHeaders", [](std::vector<char>& i) { HeaderOf(i).e_phnum = 0; }, ERROR_BAD_EXE_FORMAT},
        PatchCase{"ProgramHeadersPastTheEnd",
                  [](std::vector<char>& i) { HeaderOf(i).e_phoff = static_cast<ElfW(Off)>(i.size()); },
                  ERROR_BAD_EXE_FORMAT},
        PatchCase{"WrongProgramHeaderSize", [](std::vector<char>& i) { HeaderOf(i).e_phentsize = 1; },
                  ERROR_BAD_EXE_FORMAT},
        PatchCase{"CutInsideTheHeader", [](std::vector<char>& i) { i.resize(EI_NIDENT + 4); }, ERROR_BAD_EXE_FORMAT}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
