// SPDX-License-Identifier: GPL-2.0-or-later
// The built program's command line, started as a user starts it from a terminal.

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ChildOptions;
using testsupport::RunChild;

class Program : public ::testing::Test {
protected:
    ChildOptions options(std::vector<std::string> arguments) const
    {
        ChildOptions child;
        child.arguments = {(testsupport::BinDir() / "slotweave").string()};
        child.arguments.insert(child.arguments.end(), arguments.begin(), arguments.end());
        child.environment = testsupport::FreshUserEnvironment(m_home.path());
        child.environment.push_back("QT_QPA_PLATFORM=offscreen");
        return child;
    }

    testsupport::TempDir m_home;
};

TEST_F(Program, HelpAndVersionPrintAndExitZero)
{
    const auto help = RunChild(options({"--help"}));
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.standardOutput.rfind("Usage: slotweave [OPTION]... [DUMP-FILE]\n", 0), 0u) << help.standardOutput;
    EXPECT_EQ(help.standardError, "");

    const auto version = RunChild(options({"--version"}));
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.standardOutput, "slotweave " SLOTWEAVE_VERSION "\n");
    EXPECT_EQ(version.standardError, "");
}

TEST_F(Program, UnknownOptionPrintsTheUsageOnStandardErrorAndExitsTwo)
{
    for (const char* option : {"--frobnicate", "-x", "--style"}) {
        SCOPED_TRACE(option);
        const auto run = RunChild(options({option}));
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_EQ(run.standardError.rfind(std::string("slotweave: "), 0), 0u) << run.standardError;
        EXPECT_NE(run.standardError.find("\nUsage: slotweave "), std::string::npos) << run.standardError;
    }
}

TEST_F(Program, WithoutADisplayItSaysWhyInOneLineAndFails)
{
    for (const char* display : {"", ":9997"}) {
        SCOPED_TRACE(display);
        ChildOptions child = options({});
        child.environment = testsupport::FreshUserEnvironment(m_home.path());
        if (*display != '\0')
            child.environment.push_back(std::string("DISPLAY=") + display);
        const auto run = RunChild(child);
        EXPECT_FALSE(run.stoppedByUs);
        EXPECT_FALSE(run.signal) << "Qt aborted the program";
        EXPECT_EQ(run.exitStatus, 1);
        ASSERT_FALSE(run.standardError.empty());
        EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
        EXPECT_EQ(run.standardError.rfind("slotweave: ", 0), 0u) << run.standardError;
        EXPECT_NE(run.standardError.find("display"), std::string::npos) << run.standardError;
    }
}

} // namespace
