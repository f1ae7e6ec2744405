// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Why no window can be shown, in one line for standard error. Qt ends the process with abort()
// when it cannot reach a window system, after several lines of its own; the program instead
// says once what is wrong and exits with a failure status.

#include <string>
#include <vector>

namespace ui {

// `messages`: what Qt logged while it started, the fatal message last. `display` is $DISPLAY,
// or null when it is unset.
[[nodiscard]] std::string WindowSystemFailure(const std::vector<std::string>& messages, const char* display);

// The exit status of a program that could not show its window.
inline constexpr int kNoWindowExitStatus = 1;

} // namespace ui
