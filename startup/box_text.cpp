// SPDX-License-Identifier: GPL-2.0-or-later
#include "startup/box_text.h"

#include <charconv>

namespace startup {

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kLineMark = ", line ";
constexpr std::string_view kReasonMark = ": ";

// One line of `text` (without a line break) broken at blanks.
void BreakLine(std::string_view line, std::size_t width, std::string& out)
{
    std::size_t used = 0;
    bool first = true;
    while (!line.empty()) {
        const std::size_t blank = line.find(' ');
        const std::string_view word = line.substr(0, blank);
        if (!first && used + 1 + word.size() > width) {
            out += kLineBreak;
            used = 0;
            first = true;
        }
        if (!first) {
            out += ' ';
            ++used;
        }
        out += word;
        used += word.size();
        first = false;
        if (blank == std::string_view::npos)
            break;
        line.remove_prefix(blank + 1);
    }
}

} // namespace

std::string BaseName(std::string_view path)
{
    // A folder's path (ending in a slash) has no base name to show: it is shown whole.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || slash + 1 == path.size())
        return std::string(path);
    return std::string(path.substr(slash + 1));
}

std::string BreakLines(std::string_view text, std::size_t width)
{
    std::string out;
    for (;;) {
        const std::size_t end = text.find(kLineBreak);
        BreakLine(text.substr(0, end), width, out);
        if (end == std::string_view::npos)
            return out;
        out += kLineBreak;
        text.remove_prefix(end + kLineBreak.size());
    }
}

BoxText SavedBusRefusal(const std::string& refusal, const std::string& file)
{
    if (file.empty() || !refusal.starts_with(file))
        return {BreakLines(refusal), refusal};
    std::string_view rest = std::string_view(refusal).substr(file.size());
    std::string place = BaseName(file);
    if (rest.starts_with(kLineMark)) {
        const std::string_view digits = rest.substr(kLineMark.size());
        unsigned long line = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), line);
        if (error == std::errc() && end != digits.data()) {
            place = "Line " + std::to_string(line) + " of " + place;
            rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        }
    }
    if (!rest.starts_with(kReasonMark))
        return {BreakLines(refusal), refusal};
    rest.remove_prefix(kReasonMark.size());
    return {place + ":" + std::string(kLineBreak) + BreakLines(rest), refusal};
}

BoxText InUseLine(const std::string& path, std::optional<int> holder)
{
    const std::string who =
        "Another Slotweave" + (holder ? " (pid " + std::to_string(*holder) + ")" : std::string()) + " holds ";
    return {BreakLines(who + BaseName(path)), who + path};
}

BoxText NoAnswerLine(const std::string& path, int seconds)
{
    const std::string what = ": its file system was silent for " + std::to_string(seconds) + " s";
    return {BreakLines(BaseName(path) + what), path + what};
}

BoxText MissingHostLine(const std::string& program)
{
    return BoxText("The program " + program + " is missing");
}

} // namespace startup
