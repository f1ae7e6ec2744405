// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/shown_file_name.h"

#include "ui/detail/widget_text.h"

#include <gtest/gtest.h>

#include <QFile>

#include <ostream>
#include <string>

namespace {

struct NameCase {
    const char* name;
    std::string bytes;
    std::string shown;
};

void PrintTo(const NameCase& value, std::ostream* out)
{
    *out << value.name;
}

class ShownFileNameOf : public ::testing::TestWithParam<NameCase> {};

TEST_P(ShownFileNameOf, IsOneLineOfText)
{
    EXPECT_EQ(ShownFileName(GetParam().bytes), GetParam().shown);
}

const std::string kFffd = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Names, ShownFileNameOf,
    ::testing::Values(NameCase{"Plain", "lab 3.txt", "lab 3.txt"},
                      NameCase{"Utf8StaysAsItIs", "caf\xC3\xA9-\xE2\x82\xAC-\xF0\x9F\x98\x80.txt",
                               "caf\xC3\xA9-\xE2\x82\xAC-\xF0\x9F\x98\x80.txt"},
                      NameCase{"Newline", "a\nb.txt", "a\\nb.txt"},
                      NameCase{"CarriageReturnAndTab", "a\r\tb", "a\\r\\tb"},
                      NameCase{"OtherAsciiControlsAndDel", std::string("\x01\x1b[31m\x7f", 7), "\\x01\\x1b[31m\\x7f"},
                      NameCase{"C1ControlAndLineSeparators",
                               "a\xC2\x85"
                               "b\xE2\x80\xA8"
                               "c\xE2\x80\xA9",
                               "a\\u0085b\\u2028c\\u2029"},
                      NameCase{"BackslashIsWrittenTwice", "a\\nb", "a\\\\nb"},
                      NameCase{"Latin1Byte", "caf\xE9.txt", "caf" + kFffd + ".txt"},
                      NameCase{"TruncatedSequenceIsOneMarkPerByte", "\xE2\x82x", kFffd + kFffd + "x"},
                      NameCase{"Overlong", "\xC0\xAF", kFffd + kFffd},
                      NameCase{"Surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
                      NameCase{"BeyondU10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
                      NameCase{"BrokenThenWhole", "\xE2\x82\xE2\x82\xAC", kFffd + kFffd + "\xE2\x82\xAC"},
                      NameCase{"ControlAfterBadByte", "\xFF\n", kFffd + "\\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text reaches the title through the same conversion as every window text; a name that is
// no UTF-8 must read there exactly as Qt's file dialog lists that file.
TEST(ShownFileName, ReadsInTheWindowAsTheFileDialogListsTheFile)
{
    for (const std::string& bytes :
         {std::string("caf\xE9.txt"), std::string("\xE2\x82x"), std::string("\xC0\xAF"), std::string("\xED\xA0\x80"),
          std::string("\xF4\x90\x80\x80"), std::string("\xE2\x82\xE2\x82\xAC"), std::string("\xF0\x9F\x98"),
          std::string("\x80\x80ok\xC3\xA9"), std::string("\xF8\x88\x80\x80\x80")}) {
        EXPECT_EQ(ui::detail::toQtText(ShownFileName(bytes)),
                  QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))))
            << testing::PrintToString(bytes);
    }
}

} // namespace
