// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What a driver starts ends with its host. The host's first process only supervises: it becomes
// the reaper of every process below it, runs the session in a child, and when that child ends
// (an unload, a crash, an exit of the driver's) or the program hangs up, it kills the child and
// every process the driver left behind, however they detached themselves, before it ends.

#include <functional>

namespace driverhost {

// Runs `session` in a supervised child and returns the host's exit status: the session's, or
// 1 when it did not end by itself. `channel` is the socket to the program, watched for a
// hang-up only.
int RunSupervised(int channel, const std::function<int()>& session);

} // namespace driverhost
