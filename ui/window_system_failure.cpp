// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/window_system_failure.h"

#include <string_view>

namespace ui {
namespace {

// Reduces Qt's startup log to one line: a message containing this phrase wins wherever it stands
// in the list, and only when none does is the first non-empty message quoted instead.
constexpr std::string_view kNoConnection = "could not connect to display";

std::string firstLine(const std::string& text)
{
    // Without a newline, find gives npos and substr keeps the whole text.
    return text.substr(0, text.find('\n'));
}

} // namespace

std::string WindowSystemFailure(const std::vector<std::string>& messages, const char* display)
{
    for (const std::string& message : messages) {
        const std::size_t at = message.find(kNoConnection);
        if (at == std::string::npos)
            continue;
        // " :1\nmore" after the phrase becomes " :1" here, then ":1" once the spaces are trimmed.
        std::string name = firstLine(message.substr(at + kNoConnection.size()));
        while (!name.empty() && name.front() == ' ')
            name.erase(0, 1);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        // The log named no display, so the argument decides; null and "" both count as unset.
        if (name.empty())
            return display == nullptr || *display == '\0' ? "no display to show a window on (DISPLAY is not set)"
                                                          : "cannot connect to the display";
        return "cannot connect to display " + name;
    }
    // Another cause (an unknown or broken platform plugin): Qt's first word on it.
    for (const std::string& message : messages) {
        if (!message.empty())
            return "cannot show a window: " + firstLine(message);
    }
    // Reached when the list is empty or holds only empty strings.
    return "cannot show a window";
}

} // namespace ui
