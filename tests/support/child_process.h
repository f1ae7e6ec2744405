// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Runs a program as a user would start it: its own environment, current folder and output
// pipes, and a time limit after which it is ended, so no test waits for it forever.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ChildRun {
    std::optional<int> exitStatus; // set when the program exited by itself
    std::optional<int> signal;     // set when a signal ended it (including ours after the limit)
    bool stoppedByUs = false;      // it was still running at the limit, or it wrote `stopAt`
    std::string standardOutput;
    std::string standardError;
};

struct ChildOptions {
    std::vector<std::string> arguments;   // the program's path first
    std::vector<std::string> environment; // NAME=value; nothing else is passed on
    std::filesystem::path folder = "/";
    std::chrono::milliseconds limit{15000};
    // End the program once its standard output holds this text (a program that shows a window
    // keeps running until the user closes it).
    std::string stopAt;
    // What the program reads on standard input, through a pipe; /dev/null when unset.
    std::optional<std::string> standardInput;
};

ChildRun RunChild(const ChildOptions& options);

// The processes whose parent is this one: driver hosts that are still running, or that ended
// and were never reaped.
std::vector<int> ChildProcesses();

// PATH=..., HOME=<home>, XDG_CONFIG_HOME=<home>/config and XDG_RUNTIME_DIR unset: a user with a
// fresh home and no settings yet.
std::vector<std::string> FreshUserEnvironment(const std::filesystem::path& home);

} // namespace testsupport
