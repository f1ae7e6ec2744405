// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/startup/process_memory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace startupbench {

std::optional<long> PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) != 0)
            continue;
        std::istringstream fields(line.substr(6));
        long kib = 0;
        if (fields >> kib)
            return kib;
    }
    return std::nullopt;
}

} // namespace startupbench
