// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Standard output for a line that nothing has to read. The program may be started with its
// output closed, piped into a program that has already ended, or into a pipe that nobody drains:
// such a line is then lost, never the run.

#include <string_view>

namespace platform {

// Writes `text` to standard output when that can be done at once. A reader that has gone (no
// SIGPIPE is raised), a full pipe or terminal (nothing waits), a closed descriptor or a failing
// file lose the text. True when all of it was written.
bool WriteToStandardOutput(std::string_view text);

} // namespace platform
