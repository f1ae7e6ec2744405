// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <string>

namespace cfgsnapbench {

// Writes a saved bus of `functionCount` functions in the format of `lspci -xxx` (domain
// numbers, 256 bytes each): two functions per device, 32 devices per bus, buses in order,
// 256 buses per domain. Returns false when the file cannot be written.
bool WriteDump(const std::string& path, std::size_t functionCount);

} // namespace cfgsnapbench
