// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/window_system_failure.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct FailureCase {
    const char* name;
    std::vector<std::string> messages;
    const char* display;
    std::string expected;
};

// CTest lists each case by its name rather than by its bytes.
void PrintTo(const FailureCase& value, std::ostream* out)
{
    *out << value.name;
}

class WindowSystemFailureText : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WindowSystemFailureText, SaysWhyInOneLine)
{
    const std::string text = ui::WindowSystemFailure(GetParam().messages, GetParam().display);
    EXPECT_EQ(text, GetParam().expected);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

const std::string kFatal = "This application failed to start because no Qt platform plugin could be initialized. "
                           "Reinstalling the application may fix this problem.\n\nAvailable platform plugins are: "
                           "minimal, offscreen, xcb.";

INSTANTIATE_TEST_SUITE_P(
    QtMessages, WindowSystemFailureText,
    ::testing::Values(
        FailureCase{"DisplayUnset",
                    {"could not connect to display ",
                     "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.", kFatal},
                    nullptr,
                    "no display to show a window on (DISPLAY is not set)"},
        FailureCase{"DisplayEmpty",
                    {"could not connect to display ", kFatal},
                    "",
                    "no display to show a window on (DISPLAY is not set)"},
        FailureCase{
            "DisplayGone", {"could not connect to display :93", kFatal}, ":93", "cannot connect to display :93"},
        FailureCase{"UnknownPlugin",
                    {"Could not find the Qt platform plugin \"nowhere\" in \"\"", kFatal},
                    ":0",
                    "cannot show a window: Could not find the Qt platform plugin \"nowhere\" in \"\""},
        FailureCase{"OnlyTheFatalMessage",
                    {kFatal},
                    ":0",
                    "cannot show a window: This application failed to start because no Qt platform plugin could "
                    "be initialized. Reinstalling the application may fix this problem."},
        FailureCase{"NothingLogged", {}, nullptr, "cannot show a window"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
