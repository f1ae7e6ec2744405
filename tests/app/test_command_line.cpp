// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using app::CommandLineAction;
using Args = std::vector<std::string>;

struct LineCase {
    const char* name;
    Args arguments;
    CommandLineAction action;
    Args qtArguments;
    std::optional<std::string> savedBus;
};

// CTest lists each case by its name rather than by its bytes.
void PrintTo(const LineCase& value, std::ostream* out)
{
    *out << value.name;
}

class CommandLineOf : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineOf, IsReadAsLinuxProgramsReadTheirs)
{
    const app::CommandLine line = app::ParseCommandLine(GetParam().arguments);
    EXPECT_EQ(line.action, GetParam().action) << line.error;
    if (line.action == CommandLineAction::Run) {
        EXPECT_EQ(line.qtArguments, GetParam().qtArguments);
        EXPECT_EQ(line.savedBus, GetParam().savedBus);
    }
    EXPECT_EQ(line.error.empty(), line.action != CommandLineAction::Refuse);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineOf,
    ::testing::Values(
        LineCase{"NoArguments", {"slotweave"}, CommandLineAction::Run, {"slotweave"}, std::nullopt},
        LineCase{"Help", {"slotweave", "--help"}, CommandLineAction::Help, {}, std::nullopt},
        LineCase{"ShortHelp", {"slotweave", "-h"}, CommandLineAction::Help, {}, std::nullopt},
        LineCase{"HelpAfterAFile", {"slotweave", "dump.txt", "--help"}, CommandLineAction::Help, {}, std::nullopt},
        LineCase{"Version", {"slotweave", "--version"}, CommandLineAction::Version, {}, std::nullopt},
        LineCase{
            "OneFile", {"/usr/bin/slotweave", "dump.txt"}, CommandLineAction::Run, {"/usr/bin/slotweave"}, "dump.txt"},
        LineCase{"TwoFiles", {"slotweave", "a.txt", "b.txt"}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{"UnknownLongOption", {"slotweave", "--frobnicate"}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{"UnknownShortOption", {"slotweave", "-x"}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{"FlagGivenAValue", {"slotweave", "-reverse=yes"}, CommandLineAction::Refuse, {}, std::nullopt},
        // Qt reads "=value" only for the style options and the QML debugger's port.
        LineCase{"PlatformWithAttachedValue",
                 {"slotweave", "-platform=offscreen"},
                 CommandLineAction::Refuse,
                 {},
                 std::nullopt},
        LineCase{"DebuggerWithoutAttachedValue",
                 {"slotweave", "-qmljsdebugger", "port:3768"},
                 CommandLineAction::Refuse,
                 {},
                 std::nullopt},
        LineCase{"DebuggerPort",
                 {"slotweave", "-qmljsdebugger=port:3768"},
                 CommandLineAction::Run,
                 {"slotweave", "-qmljsdebugger=port:3768"},
                 std::nullopt},
        LineCase{"X11Options",
                 {"slotweave", "-name", "sw", "-nograb", "--display", ":1"},
                 CommandLineAction::Run,
                 {"slotweave", "-name", "sw", "-nograb", "--display", ":1"},
                 std::nullopt},
        LineCase{"QtOptionWithoutItsValue", {"slotweave", "-style"}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{"QtOptionsPassOnInOrder",
                 {"slotweave", "-platform", "offscreen", "--style", "fusion", "-reverse", "dump.txt"},
                 CommandLineAction::Run,
                 {"slotweave", "-platform", "offscreen", "--style", "fusion", "-reverse"},
                 "dump.txt"},
        LineCase{"QtValueAttached",
                 {"slotweave", "-style=windows", "-qwindowgeometry", "640x480+0+0"},
                 CommandLineAction::Run,
                 {"slotweave", "-style=windows", "-qwindowgeometry", "640x480+0+0"},
                 std::nullopt},
        LineCase{"QtValueThatLooksLikeAnOption",
                 {"slotweave", "-qwindowtitle", "-x-"},
                 CommandLineAction::Run,
                 {"slotweave", "-qwindowtitle", "-x-"},
                 std::nullopt},
        LineCase{"Report", {"slotweave", "--report"}, CommandLineAction::Report, {}, std::nullopt},
        LineCase{"ReportOfAFileAsJson",
                 {"slotweave", "dump.txt", "--json", "--report", "-o", "out.json"},
                 CommandLineAction::Report,
                 {},
                 std::nullopt},
        LineCase{"JsonWithoutReport", {"slotweave", "--json"}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{"OutputWithoutReport", {"slotweave", "-o", "x"}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{"OutputWithoutItsFile", {"slotweave", "--report", "-o"}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{"OutputEmpty", {"slotweave", "--report", "--output="}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{"TwoOutputs",
                 {"slotweave", "--report", "-o", "a", "--output=b"},
                 CommandLineAction::Refuse,
                 {},
                 std::nullopt},
        LineCase{"ReportOfTwoFiles", {"slotweave", "--report", "a", "b"}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{"DashAloneIsAFile", {"slotweave", "-"}, CommandLineAction::Run, {"slotweave"}, "-"},
        LineCase{"SaveWithoutItsFile", {"slotweave", "--save"}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{"SaveEmpty", {"slotweave", "--save="}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{"SaveTwice", {"slotweave", "--save", "a", "--save=b"}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{
            "SaveWithReport", {"slotweave", "--report", "--save", "a"}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{"SaveAsJson", {"slotweave", "--save", "a", "--json"}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{
            "SaveWithOutput", {"slotweave", "--save", "a", "-o", "b"}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{"CompareOfOne", {"slotweave", "--compare", "a"}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{"CompareWithReport",
                 {"slotweave", "--report", "--compare", "a", "b"},
                 CommandLineAction::Refuse,
                 {},
                 std::nullopt},
        LineCase{"CompareWithAThirdBus",
                 {"slotweave", "--compare", "a", "b", "c"},
                 CommandLineAction::Refuse,
                 {},
                 std::nullopt},
        LineCase{"CompareAsJson",
                 {"slotweave", "--json", "--compare", "a", "live"},
                 CommandLineAction::Compare,
                 {},
                 std::nullopt},
        LineCase{"SaveOfTwoFiles", {"slotweave", "--save", "a", "b", "c"}, CommandLineAction::Refuse, {}, std::nullopt},
        LineCase{
            "FileAfterDoubleDash", {"slotweave", "--", "--help"}, CommandLineAction::Run, {"slotweave"}, "--help"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineText, UsageNamesTheProgramAndEveryOption)
{
    const std::string usage = app::UsageText("slotweave");
    EXPECT_EQ(usage.rfind("Usage: slotweave [OPTION]... [DUMP-FILE]\n", 0), 0u);
    for (const char* word : {"--help", "--version", "-platform", "slotweave(1)"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    EXPECT_EQ(app::VersionText(), "slotweave " SLOTWEAVE_VERSION "\n");
}

TEST(CommandLine, ReportTakesItsFormatOutputAndSavedBus)
{
    const app::CommandLine line =
        app::ParseCommandLine({"slotweave", "--report", "--json", "--output=report.json", "saved.txt"});
    ASSERT_EQ(line.action, CommandLineAction::Report) << line.error;
    EXPECT_TRUE(line.json);
    EXPECT_EQ(line.output, "report.json");
    EXPECT_EQ(line.savedBus, "saved.txt");

    const app::CommandLine text = app::ParseCommandLine({"slotweave", "--report", "-o", "-x-"});
    ASSERT_EQ(text.action, CommandLineAction::Report) << text.error;
    EXPECT_FALSE(text.json);
    EXPECT_EQ(text.output, "-x-");
    EXPECT_FALSE(text.savedBus);
}

TEST(CommandLine, SaveTakesItsFileAndSavedBus)
{
    const app::CommandLine line = app::ParseCommandLine({"slotweave", "--save", "saved.txt", "-"});
    ASSERT_EQ(line.action, CommandLineAction::Save) << line.error;
    EXPECT_EQ(line.output, "saved.txt");
    EXPECT_EQ(line.savedBus, "-");

    // "-" is standard output; a file named like an option is still the file.
    const app::CommandLine toOutput = app::ParseCommandLine({"slotweave", "--save", "-"});
    ASSERT_EQ(toOutput.action, CommandLineAction::Save) << toOutput.error;
    EXPECT_FALSE(toOutput.output);
    EXPECT_FALSE(toOutput.savedBus);
    const app::CommandLine attached = app::ParseCommandLine({"slotweave", "dump.txt", "--save=-x-"});
    ASSERT_EQ(attached.action, CommandLineAction::Save) << attached.error;
    EXPECT_EQ(attached.output, "-x-");
    EXPECT_EQ(attached.savedBus, "dump.txt");
}

TEST(CommandLine, CompareTakesTwoBusesWhateverTheirNames)
{
    const app::CommandLine line = app::ParseCommandLine({"slotweave", "--compare", "-", "--json"});
    ASSERT_EQ(line.action, CommandLineAction::Compare) << line.error;
    EXPECT_EQ(line.compared, (std::vector<std::string>{"-", "--json"}));
    EXPECT_FALSE(line.json);
}

TEST(CommandLineText, UsageTellsOfTheReport)
{
    const std::string usage = app::UsageText("slotweave");
    for (const char* word :
         {"--report [--json] [-o FILE] [DUMP-FILE]", "--json", "--output=FILE", "exit 0", "--save FILE [DUMP-FILE]",
          "lspci -D -xxxx", "standard input", "--compare A B [--json]", "exit 0 when equal"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

TEST(CommandLineText, RefusalSaysWhat)
{
    EXPECT_EQ(app::ParseCommandLine({"slotweave", "--frobnicate"}).error, "unknown option '--frobnicate'");
    EXPECT_EQ(app::ParseCommandLine({"slotweave", "a", "b"}).error, "only one saved bus can be shown at a time: 'b'");
}

} // namespace
