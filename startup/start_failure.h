// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What a failed driver start adds to its report when the system's text alone would leave the
// user guessing.

#include "platform/win32_types.h"
#include "startup/box_text.h"

namespace startup {

// "No file exists under the given name" from the start names no file: when the program that
// runs the driver is not there, the line below says so. Empty otherwise.
[[nodiscard]] BoxText StartFailureCause(win32::DWORD code);

} // namespace startup
