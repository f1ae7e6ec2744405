// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The program's command line, read before any GUI exists so that --help, --version and a
// mistyped option answer on a terminal without a display. Qt's own options are recognised and
// handed on to Qt unchanged; everything else is ours.

#include <optional>
#include <string>
#include <vector>

namespace app {

enum class CommandLineAction {
    Run,     // start the program (with the saved bus, if one was named)
    Help,    // print the usage on standard output, exit 0
    Version, // print the version on standard output, exit 0
    Refuse,  // print the error and the usage on standard error, exit 2
    Report,  // print the whole bus decoded, without a window
    Save,    // write the whole bus as a saved bus, without a window
    Compare, // compare two buses, without a window
};

struct CommandLine {
    CommandLineAction action = CommandLineAction::Run;
    // The program's name followed by Qt's options, in the order given.
    std::vector<std::string> qtArguments;
    // The one file argument: a saved bus to serve instead of this machine's; "-" for standard
    // input.
    std::optional<std::string> savedBus;
    // Why the command line was refused (action Refuse).
    std::string error;
    // --report: JSON instead of text (--json), and the file to write instead of standard
    // output (-o FILE). --save FILE: the file (none for "-", standard output).
    bool json = false;
    std::optional<std::string> output;
    // --compare A B: the two buses (saved buses, "-" or "live").
    std::vector<std::string> compared;
};

// Reads `arguments` (the program's name first, as main() receives them).
[[nodiscard]] CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text for --help; `program` is the name the program was started by.
[[nodiscard]] std::string UsageText(const std::string& program);

// The text for --version.
[[nodiscard]] std::string VersionText();

// The exit status of a refused command line.
inline constexpr int kUsageExitStatus = 2;

} // namespace app
