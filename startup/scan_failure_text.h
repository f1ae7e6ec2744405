// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "platform/win32_types.h"

#include <string>

namespace startup {

// The driver's words for a failed first scan request (which line of a saved bus is wrong, say);
// empty when it has none. The last error of the failed request is kept for the report.
[[nodiscard]] std::string ScanFailureText(win32::HANDLE device);

} // namespace startup
