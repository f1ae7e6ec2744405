// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Texts for the startup dialog's error box. The box shows about three lines of some fifty
// characters and never wraps them, so the lines that the program adds below a report are kept
// short: a file goes by its base name, a line number comes first, a long reason is broken at
// its blanks. The full text, with whole paths, goes with it as the box's tooltip and as its
// description for assistive technology. Plain C++.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace startup {

// The most characters that a line the program adds to the error box may have.
inline constexpr std::size_t kBoxLineChars = 50;

// A text as the error box shows it, and the same text in full.
struct BoxText {
    std::string shown;
    std::string full;

    BoxText() = default;
    // A text that is short already: shown as it is.
    BoxText(std::string text) : shown(text), full(std::move(text)) {} // NOLINT(google-explicit-constructor)
    BoxText(std::string shownText, std::string fullText) : shown(std::move(shownText)), full(std::move(fullText)) {}

    [[nodiscard]] bool empty() const { return shown.empty() && full.empty(); }
    friend bool operator==(const BoxText&, const BoxText&) = default;
};

// The last part of a path: what follows its last slash; a folder's path ending in one, whole.
[[nodiscard]] std::string BaseName(std::string_view path);

// `text` broken at blanks into lines of at most `width` characters, joined by "\r\n"; a word
// longer than that stays whole on a line of its own. Line breaks already in the text stay.
[[nodiscard]] std::string BreakLines(std::string_view text, std::size_t width = kBoxLineChars);

// A saved bus's refusal as the driver words it, "<file>[, line <n>]: <what is wrong>": shown as
// "Line <n> of <base name>:" (or "<base name>:") with what is wrong broken below it. A text
// that does not start with `file` is only broken into lines.
[[nodiscard]] BoxText SavedBusRefusal(const std::string& refusal, const std::string& file);

// Why a driver path was refused, when the reason's own words would mislead: the file is held
// by another Slotweave run (its process id when known), or its file system did not answer.
// A base name too long for one line is broken below the rest.
[[nodiscard]] BoxText InUseLine(const std::string& path, std::optional<int> holder);
[[nodiscard]] BoxText NoAnswerLine(const std::string& path, int seconds);

// The driver could not be started because the program that runs it is not there.
[[nodiscard]] BoxText MissingHostLine(const std::string& program);

} // namespace startup
