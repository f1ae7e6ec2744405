// SPDX-License-Identifier: GPL-2.0-or-later
// How the program's 8-bit texts cross into Qt: well-formed UTF-8 as UTF-8, anything else as code
// page 437, so that no byte becomes a replacement character.

#include "ui/detail/widget_text.h"
#include "ui/detail/widget_text_code_page.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using ui::detail::codePage437;
using ui::detail::fromQtText;
using ui::detail::isUtf8;
using ui::detail::toQtText;

TEST(ProgramText, TellsWellFormedUtf8FromOtherBytes)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"ASCII", "Intel Corporation", true},
        {"two bytes", "f\xC3\xBCr", true},
        {"three bytes", "\xE2\x82\xAC", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"code page 437", "c't Magazin f\x81r Computertechnik", false},
        {"lone lead byte at the end", "f\xC3", false},
        {"lead byte before ASCII", "\xC3r", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"not a lead byte", "\xFF", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isUtf8(c.bytes), c.utf8) << c.what;
}

TEST(ProgramText, CodePage437GivesEveryByteItsOwnCharacter)
{
    std::set<char16_t> seen;
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t character = codePage437(static_cast<unsigned char>(byte));
        EXPECT_NE(character, u'\uFFFD') << byte;
        seen.insert(character);
        if (byte < 0x80) {
            EXPECT_EQ(character, static_cast<char16_t>(byte));
        }
    }
    EXPECT_EQ(seen.size(), 256u);
    EXPECT_EQ(codePage437(0x81), u'\u00FC'); // ü
    EXPECT_EQ(codePage437(0x8E), u'\u00C4'); // Ä
    EXPECT_EQ(codePage437(0x94), u'\u00F6'); // ö
    EXPECT_EQ(codePage437(0xE1), u'\u00DF'); // ß
    EXPECT_EQ(codePage437(0xB3), u'\u2502'); // │
    EXPECT_EQ(codePage437(0xFF), u'\u00A0'); // no-break space
}

TEST(ProgramText, CrossesIntoQtAsUtf8OrCodePage437AndBackAsUtf8)
{
    EXPECT_EQ(toQtText("c't Magazin f\x81r Computertechnik"),
              QString::fromUtf8("c't Magazin f\xC3\xBCr Computertechnik"));
    EXPECT_EQ(toQtText(std::string("a\0b", 3)), QString(QStringLiteral("a%1b")).arg(QChar(0)));
    // A file name from the system is UTF-8 and reads back byte for byte.
    const std::string path = "/home/j\xC3\xBCrgen/\xE2\x82\xAC/CFGSNAP.sys";
    EXPECT_EQ(toQtText(path), QString::fromUtf8(path.c_str()));
    EXPECT_EQ(fromQtText(toQtText(path)), path);
    EXPECT_EQ(fromQtText(QString::fromUtf8("f\xC3\xBCr")), "f\xC3\xBCr");
}

} // namespace
