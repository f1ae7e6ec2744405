// SPDX-License-Identifier: GPL-2.0-or-later
// The lines the program adds to the error box: broken at blanks to fit, files by their base
// names with the line number first, and the whole text kept for the box's description.

#include "startup/box_text.h"

#include <gtest/gtest.h>

namespace {

using startup::BoxText;

TEST(BoxText, LongLinesBreakAtBlanksAndWordsStayWhole)
{
    const struct {
        const char* text;
        std::size_t width;
        const char* broken;
    } cases[] = {
        {"short enough", 12, "short enough"},
        {"one two three", 7, "one two\r\nthree"},
        {"one two three", 6, "one\r\ntwo\r\nthree"},
        {"averyveryverylongword and more", 8, "averyveryverylongword\r\nand more"},
        {"kept\r\nbreaks stay where they were", 12, "kept\r\nbreaks stay\r\nwhere they\r\nwere"},
        {"", 10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(startup::BreakLines(c.text, c.width), c.broken);
    }
}

TEST(BoxText, ASavedBusRefusalNamesTheLineFirstAndTheFileByItsBaseName)
{
    const std::string file = "/home/somebody/saved buses/bus, line 4.txt";
    const struct {
        const char* name;
        std::string refusal;
        std::string shown;
    } cases[] = {
        {"at a line", file + ", line 12: offset 80000000 lies beyond the 4096 bytes of configuration space",
         "Line 12 of bus, line 4.txt:\r\noffset 80000000 lies beyond the 4096 bytes of\r\nconfiguration space"},
        {"the whole file", file + ": a folder, not a saved bus", "bus, line 4.txt:\r\na folder, not a saved bus"},
        {"another file's words", "/elsewhere.txt: empty", "/elsewhere.txt: empty"},
        {"no reason after the name", file + ", line 3", file + ", line 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startup::SavedBusRefusal(c.refusal, file), BoxText(c.shown, c.refusal));
    }
    EXPECT_EQ(startup::SavedBusRefusal("no file given: x", ""), BoxText("no file given: x"));
}

TEST(BoxText, CauseLinesShowTheBaseNameAndKeepTheWholePath)
{
    EXPECT_EQ(startup::InUseLine("/opt/sw/CFGSNAP.sys", 4321),
              BoxText("Another Slotweave (pid 4321) holds CFGSNAP.sys",
                      "Another Slotweave (pid 4321) holds /opt/sw/CFGSNAP.sys"));
    EXPECT_EQ(startup::InUseLine("CFGSNAP.sys", std::nullopt).shown, "Another Slotweave holds CFGSNAP.sys");
    EXPECT_EQ(startup::NoAnswerLine("/mnt/nfs/CFGSNAP.sys", 10),
              BoxText("CFGSNAP.sys: its file system was silent for 10 s",
                      "/mnt/nfs/CFGSNAP.sys: its file system was silent for 10 s"));
    EXPECT_EQ(startup::BaseName("/a/b/c.sys"), "c.sys");
    EXPECT_EQ(startup::BaseName("c.sys"), "c.sys");
    EXPECT_EQ(startup::BaseName("/a/b/"), "/a/b/");
}

} // namespace
