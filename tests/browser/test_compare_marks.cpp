// SPDX-License-Identifier: GPL-2.0-or-later
// The marks of a bus compared with a real saved bus: a function whose Command register changed
// is marked changed, with its change and the value it was; one the saved bus lacks is added;
// one the sheet no longer shows is removed, with a label and tooltip of its own.

#include "browser/compare_marks.h"
#include "browser/details_changes.h"
#include "cfgsnap/dump_file.h"
#include "compare/saved_functions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using browser::FunctionMark;

std::vector<compare::BusFunction> Bus()
{
    const std::string path = std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/machine_kvm_xxxx.txt";
    const cfgsnap::DumpFile dump = cfgsnap::ReadDumpFile(path.c_str());
    EXPECT_EQ(dump.error, 0u) << dump.reason;
    return compare::FunctionsOf(dump);
}

TEST(CompareMarks, MarkEachFunctionAsItCompares)
{
    const std::vector<compare::BusFunction> saved = Bus();
    ASSERT_EQ(saved.size(), 6u);
    std::vector<compare::BusFunction> shown = saved;
    // 00:02.0 stops mastering the bus (Command 0x0406 -> 0x0402), 00:05.0 is gone, and a copy of
    // 00:01.0 turns up at 00:07.0.
    constexpr std::size_t kCommand = 0x04;
    shown[2].bytes[kCommand] = 0x02;
    shown.erase(shown.begin() + 5);
    shown.push_back(saved[1]);
    shown.back().address.device = 7;
    shown.back().bytes[0x2e] ^= 0x01; // another subsystem, so that it is no move of 00:01.0
    const browser::BusComparison comparison("before.txt", saved, shown);

    const std::vector<FunctionMark> marks = {FunctionMark::Same, FunctionMark::Same, FunctionMark::Changed,
                                             FunctionMark::Same, FunctionMark::Same, FunctionMark::Added};
    for (std::size_t i = 0; i < marks.size(); ++i)
        EXPECT_EQ(comparison.mark(i), marks[i]) << i;

    EXPECT_EQ(browser::MarkedLabel("1042", FunctionMark::Changed), "1042 [changed]");
    EXPECT_EQ(browser::MarkedLabel("1041", FunctionMark::Added), "1041 [added]");
    EXPECT_EQ(browser::MarkedLabel("1045", FunctionMark::Same), "1045");
    EXPECT_EQ(browser::MarkTooltipLine(comparison, 2), "Changed since before.txt: 1 change");
    EXPECT_EQ(browser::MarkTooltipLine(comparison, 5), "Added since before.txt: the saved bus has no such function");
    EXPECT_EQ(browser::MarkTooltipLine(comparison, 0), "");
    EXPECT_EQ(browser::ChangeLines(comparison, 2), std::vector<std::string>{"Control BusMaster+ -> BusMaster-"});
    EXPECT_TRUE(browser::ChangeLines(comparison, 1).empty());

    // The register that changed, and only it, says what it was.
    EXPECT_EQ(comparison.wasText(2, kCommand, 2), "was 0x0406");
    EXPECT_EQ(comparison.wasText(2, 0x06, 2), std::nullopt);
    EXPECT_EQ(comparison.wasText(1, kCommand, 2), std::nullopt);
    EXPECT_EQ(comparison.wasText(2, 0x1000 - 2, 4), std::nullopt);

    ASSERT_EQ(comparison.result().onlyInA, std::vector<std::size_t>{5});
    EXPECT_EQ(browser::RemovedLabel(comparison, 5), "[removed] 00:05.0 [1af4:1044]");
    EXPECT_EQ(browser::RemovedTooltip(comparison, 5),
              "Removed since before.txt: the sheet shows no function at 00:05.0");
}

// A function at another address with the same IDs is one that moved: changed, and told so.
TEST(CompareMarks, AMovedFunctionIsChangedAndSaysFromWhere)
{
    const std::vector<compare::BusFunction> saved = Bus();
    std::vector<compare::BusFunction> shown = saved;
    shown[3].address.device = 0x1c;
    const browser::BusComparison comparison("before.txt", saved, shown);
    EXPECT_EQ(comparison.mark(3), FunctionMark::Changed);
    EXPECT_EQ(browser::MarkTooltipLine(comparison, 3), "Changed since before.txt: moved from 00:03.0");
    EXPECT_EQ(browser::ChangeLines(comparison, 3), std::vector<std::string>{"Moved from 00:03.0"});
    EXPECT_TRUE(comparison.result().onlyInA.empty());
}

// The Details view's first node: the changes of a changed function, that an added one was added,
// and that the others did not change.
TEST(CompareMarks, TheDetailsViewsFirstNodeTellsWhatChanged)
{
    const std::vector<compare::BusFunction> saved = Bus();
    std::vector<compare::BusFunction> shown = saved;
    shown[2].bytes[0x04] = 0x02;
    shown.push_back(saved[1]);
    shown.back().address.device = 7;
    shown.back().bytes[0x2e] ^= 0x01;
    const browser::BusComparison comparison("before.txt", saved, shown);
    const browser::DetailsNode changed = browser::ChangesNode(comparison, 2);
    EXPECT_EQ(changed.text, "Changes since before.txt");
    ASSERT_EQ(changed.children.size(), 1u);
    EXPECT_EQ(changed.children[0].text, "Control BusMaster+ -> BusMaster-");
    EXPECT_EQ(browser::ChangesNode(comparison, 6).text, "Added since before.txt");
    EXPECT_TRUE(browser::ChangesNode(comparison, 6).children.empty());
    EXPECT_EQ(browser::ChangesNode(comparison, 0).text, "No changes since before.txt");
}

} // namespace
