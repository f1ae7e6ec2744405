// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/saved_bus_caption.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct CaptionCase {
    const char* name;
    const char* dumpPath;
    const char* expected;
};

// CTest lists each case by its name rather than by its bytes.
void PrintTo(const CaptionCase& value, std::ostream* out)
{
    *out << value.name;
}

class SavedBusCaptionOf : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(SavedBusCaptionOf, NamesTheFileOnly)
{
    EXPECT_EQ(SavedBusCaption("Slotweave", GetParam().dumpPath), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SavedBusCaptionOf,
    ::testing::Values(CaptionCase{"LiveBus", nullptr, "Slotweave"}, CaptionCase{"EmptySetting", "", "Slotweave"},
                      CaptionCase{"BareName", "dump.txt", "Slotweave - dump.txt"},
                      CaptionCase{"AbsolutePath", "/home/ana/buses/dump.txt", "Slotweave - dump.txt"},
                      CaptionCase{"RelativePath", "buses/lab 3.txt", "Slotweave - lab 3.txt"},
                      CaptionCase{"TrailingSlash", "/tmp/buses/", "Slotweave - buses"},
                      // One line, shown as the file dialog lists the file.
                      CaptionCase{"NewlineInTheName", "/srv/a\nb.txt", "Slotweave - a\\nb.txt"},
                      CaptionCase{"NotUtf8", "/srv/caf\xE9.txt", "Slotweave - caf\xEF\xBF\xBD.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
