// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/format_message.h"

#include "platform/last_error.h"
#include "platform/win32_errors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace win32;

constexpr DWORD kSystemAllocate = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM;

struct ListedCode {
    std::string name;
    DWORD code;
};

// Every code that win32_errors.h lists, read from the header itself so that a code added
// there later without a text fails here.
std::vector<ListedCode> CodesOfErrorHeader()
{
    std::ifstream header(SLOTWEAVE_SOURCE_DIR "/platform/win32_errors.h");
    std::stringstream text;
    text << header.rdbuf();
    const std::string source = text.str();
    const std::regex definition(R"(constexpr\s+DWORD\s+(\w+)\s*=\s*(0x[0-9A-Fa-f]+|\d+)\s*;)");
    std::vector<ListedCode> codes;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), definition); it != std::sregex_iterator(); ++it)
        codes.push_back({(*it)[1].str(), static_cast<DWORD>(std::stoul((*it)[2].str(), nullptr, 0))});
    return codes;
}

struct AllocatedText {
    DWORD length = 0;
    std::string text;
    DWORD error = 0;
};

AllocatedText FormatAllocated(DWORD code)
{
    char* buffer = nullptr;
    SetLastError(0);
    AllocatedText result;
    result.length = FormatMessageA(kSystemAllocate, nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    result.error = GetLastError();
    if (buffer != nullptr) {
        result.text = buffer;
        EXPECT_EQ(LocalFree(buffer), nullptr);
    }
    return result;
}

TEST(FormatMessage, EveryCodeOfTheErrorHeaderHasOneLineOfTextEndedLikeASystemText)
{
    const std::vector<ListedCode> codes = CodesOfErrorHeader();
    ASSERT_GT(codes.size(), 40u) << "the header could not be read";
    for (const ListedCode& listed : codes) {
        SCOPED_TRACE(listed.name);
        const AllocatedText text = FormatAllocated(listed.code);
        ASSERT_GT(text.length, 2u);
        EXPECT_EQ(text.length, text.text.size());
        EXPECT_EQ(text.text.substr(text.text.size() - 2), "\r\n");
        EXPECT_EQ(text.text.find_first_of("\r\n"), text.text.size() - 2) << "one line only: " << text.text;
        EXPECT_EQ(text.text.find('%'), std::string::npos) << "texts carry no inserts";
    }
}

TEST(FormatMessage, CodesWithoutTextReturnZeroAndLeaveTheBufferAlone)
{
    for (DWORD code : {DWORD{123456}, DWORD{0xE0000001}, DWORD{318}, DWORD{0xFFFFFFFF}}) {
        SCOPED_TRACE(code);
        char* buffer = nullptr;
        SetLastError(0);
        EXPECT_EQ(FormatMessageA(kSystemAllocate, nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr), 0u);
        EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST(FormatMessage, InsertsAreNeverReadFromMissingArguments)
{
    // With or without FORMAT_MESSAGE_IGNORE_INSERTS and with no argument list at all, the text
    // is the same and nothing is read from the absent arguments.
    for (DWORD code : {ERROR_BAD_EXE_FORMAT, ERROR_FILE_NOT_FOUND, ERROR_SERVICE_EXISTS}) {
        char* plain = nullptr;
        char* ignoring = nullptr;
        ASSERT_NE(FormatMessageA(kSystemAllocate, nullptr, code, 0, reinterpret_cast<LPSTR>(&plain), 0, nullptr), 0u);
        ASSERT_NE(FormatMessageA(kSystemAllocate | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                 reinterpret_cast<LPSTR>(&ignoring), 0, nullptr),
                  0u);
        EXPECT_STREQ(plain, ignoring);
        LocalFree(plain);
        LocalFree(ignoring);
    }
}

TEST(FormatMessage, CallerBufferGetsTheTextOnlyWhenItFits)
{
    const std::string expected = FormatAllocated(ERROR_ACCESS_DENIED).text;
    ASSERT_FALSE(expected.empty());

    std::vector<char> exact(expected.size() + 1, 'x');
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, exact.data(),
                             static_cast<DWORD>(exact.size()), nullptr),
              expected.size());
    EXPECT_EQ(std::string(exact.data()), expected);

    std::vector<char> small(expected.size(), 'x');
    SetLastError(0);
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, small.data(),
                             static_cast<DWORD>(small.size()), nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small.begin(), small.end()), std::string(small.size(), 'x'));
}

struct BadRequest {
    const char* name;
    DWORD flags;
    DWORD languageId;
    DWORD expectedError;
};

class FormatMessageBadRequest : public ::testing::TestWithParam<BadRequest> {};

TEST_P(FormatMessageBadRequest, FailsWithTheFittingCode)
{
    char* buffer = nullptr;
    SetLastError(0);
    EXPECT_EQ(FormatMessageA(GetParam().flags, nullptr, ERROR_FILE_NOT_FOUND, GetParam().languageId,
                             reinterpret_cast<LPSTR>(&buffer), 0, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), GetParam().expectedError);
    EXPECT_EQ(buffer, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, FormatMessageBadRequest,
    ::testing::Values(BadRequest{"NoSystemSource", FORMAT_MESSAGE_ALLOCATE_BUFFER, 0, ERROR_INVALID_PARAMETER},
                      BadRequest{"FromString", kSystemAllocate | 0x400, 0, ERROR_INVALID_PARAMETER},
                      BadRequest{"FromModule", kSystemAllocate | 0x800, 0, ERROR_INVALID_PARAMETER},
                      BadRequest{"UnknownLanguage", kSystemAllocate, 0x0407, ERROR_RESOURCE_LANG_NOT_FOUND}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatMessage, AcceptsTheDefaultAndEnglishLanguages)
{
    for (DWORD language : {0x0000u, 0x0400u, 0x0800u, 0x0009u, 0x0409u}) {
        char* buffer = nullptr;
        EXPECT_NE(FormatMessageA(kSystemAllocate, nullptr, ERROR_FILE_NOT_FOUND, language,
                                 reinterpret_cast<LPSTR>(&buffer), 0, nullptr),
                  0u)
            << language;
        LocalFree(buffer);
    }
}

TEST(LocalFree, RefusesWhatFormatMessageDidNotAllocate)
{
    EXPECT_EQ(LocalFree(nullptr), nullptr);

    char notAllocated[8] = {};
    SetLastError(0);
    EXPECT_EQ(LocalFree(notAllocated), notAllocated);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    char* buffer = nullptr;
    ASSERT_NE(
        FormatMessageA(kSystemAllocate, nullptr, ERROR_ACCESS_DENIED, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr),
        0u);
    EXPECT_EQ(LocalFree(buffer), nullptr);
    // A second release of the same block is refused instead of freeing it twice.
    SetLastError(0);
    EXPECT_EQ(LocalFree(buffer), buffer);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

} // namespace
