// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The functions of a virtual machine as `lspci -xxx` printed them on the machine these tests were
// written on, and a reader that turns such text into scan records.

#include "cfgsnap/cfgsnap_ioctl.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace browser_test {

// A record from lines "00: f4 1a ..." (offset, then 16 bytes); missing lines stay zero.
inline cfgsnap::ScanRecord recordFromDump(const char* dump, std::uint32_t bus = 0, std::uint32_t slot = 0)
{
    cfgsnap::ScanRecord record;
    std::memset(&record, 0, sizeof record);
    record.busNumber = bus;
    record.slotNumber = slot;
    std::istringstream lines(dump);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::size_t offset = std::strtoul(line.substr(0, colon).c_str(), nullptr, 16);
        std::istringstream bytes(line.substr(colon + 1));
        std::string byte;
        while (bytes >> byte && offset < cfgsnap::kConfigSpaceSize)
            record.configSpace[offset++] = static_cast<std::uint8_t>(std::strtoul(byte.c_str(), nullptr, 16));
    }
    return record;
}

// 00:00.0 Host bridge: Intel Corporation Device 0d57
inline constexpr const char* kHostBridge = R"(00: 86 80 57 0d 00 00 00 00 00 00 00 06 00 00 00 00)";

// 00:01.0 Unassigned class [ffff]: Red Hat, Inc. Virtio 1.0 memory balloon (rev 01)
inline constexpr const char* kBalloon = R"(00: f4 1a 45 10 06 04 10 00 01 00 ff ff 00 00 00 00
10: 04 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00
20: 00 00 00 00 00 00 00 00 00 00 00 00 f4 1a 45 10
30: 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00
40: 09 50 10 01 00 00 00 00 00 00 00 00 38 00 00 00
50: 09 60 10 03 00 00 00 00 00 20 00 00 01 00 00 00
60: 09 70 10 04 00 00 00 00 00 40 00 00 00 10 00 00
70: 09 84 14 02 00 00 00 00 00 60 00 00 00 10 00 00
80: 04 00 00 00 09 98 14 05 00 00 00 00 00 00 00 00
90: 00 00 00 00 00 00 00 00 11 00 04 80 00 80 00 00
a0: 00 80 04 00 00 00 00 00 00 00 00 00 00 00 00 00)";

// 00:02.0 Mass storage controller: Red Hat, Inc. Virtio 1.0 block device (rev 01)
inline constexpr const char* kBlock = R"(00: f4 1a 42 10 06 04 10 00 01 00 80 01 00 00 00 00
10: 04 00 08 00 40 00 00 00 00 00 00 00 00 00 00 00
20: 00 00 00 00 00 00 00 00 00 00 00 00 f4 1a 42 10
30: 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00
40: 09 50 10 01 00 00 00 00 00 00 00 00 38 00 00 00
50: 09 60 10 03 00 00 00 00 00 20 00 00 01 00 00 00
60: 09 70 10 04 00 00 00 00 00 40 00 00 00 10 00 00
70: 09 84 14 02 00 00 00 00 00 60 00 00 00 10 00 00
80: 04 00 00 00 09 98 14 05 00 00 00 00 00 00 00 00
90: 00 00 00 00 00 00 00 00 11 00 01 80 00 80 00 00
a0: 00 80 04 00 00 00 00 00 00 00 00 00 00 00 00 00)";

// 00:03.0 Ethernet controller: Red Hat, Inc. Virtio 1.0 network device (rev 01)
inline constexpr const char* kNetwork = R"(00: f4 1a 41 10 06 04 10 00 01 00 00 02 00 00 00 00
10: 04 00 10 00 40 00 00 00 00 00 00 00 00 00 00 00
20: 00 00 00 00 00 00 00 00 00 00 00 00 f4 1a 41 10
30: 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00
40: 09 50 10 01 00 00 00 00 00 00 00 00 38 00 00 00
50: 09 60 10 03 00 00 00 00 00 20 00 00 01 00 00 00
60: 09 70 10 04 00 00 00 00 00 40 00 00 00 10 00 00
70: 09 84 14 02 00 00 00 00 00 60 00 00 00 10 00 00
80: 04 00 00 00 09 98 14 05 00 00 00 00 00 00 00 00
90: 00 00 00 00 00 00 00 00 11 00 02 80 00 80 00 00
a0: 00 80 04 00 00 00 00 00 00 00 00 00 00 00 00 00)";

// 00:04.0 Unassigned class [ffff]: Red Hat, Inc. Virtio 1.0 socket (rev 01)
inline constexpr const char* kSocket = R"(00: f4 1a 53 10 06 04 10 00 01 00 ff ff 00 00 00 00
10: 04 00 18 00 40 00 00 00 00 00 00 00 00 00 00 00
20: 00 00 00 00 00 00 00 00 00 00 00 00 f4 1a 53 10
30: 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00
40: 09 50 10 01 00 00 00 00 00 00 00 00 38 00 00 00
50: 09 60 10 03 00 00 00 00 00 20 00 00 01 00 00 00
60: 09 70 10 04 00 00 00 00 00 40 00 00 00 10 00 00
70: 09 84 14 02 00 00 00 00 00 60 00 00 00 10 00 00
80: 04 00 00 00 09 98 14 05 00 00 00 00 00 00 00 00
90: 00 00 00 00 00 00 00 00 11 00 03 80 00 80 00 00
a0: 00 80 04 00 00 00 00 00 00 00 00 00 00 00 00 00)";

// 00:05.0 Unassigned class [ffff]: Red Hat, Inc. Virtio 1.0 RNG (rev 01)
inline constexpr const char* kRng = R"(00: f4 1a 44 10 06 04 10 00 01 00 ff ff 00 00 00 00
10: 04 00 20 00 40 00 00 00 00 00 00 00 00 00 00 00
20: 00 00 00 00 00 00 00 00 00 00 00 00 f4 1a 44 10
30: 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00
40: 09 50 10 01 00 00 00 00 00 00 00 00 38 00 00 00
50: 09 60 10 03 00 00 00 00 00 20 00 00 01 00 00 00
60: 09 70 10 04 00 00 00 00 00 40 00 00 00 10 00 00
70: 09 84 14 02 00 00 00 00 00 60 00 00 00 10 00 00
80: 04 00 00 00 09 98 14 05 00 00 00 00 00 00 00 00
90: 00 00 00 00 00 00 00 00 11 00 01 80 00 80 00 00
a0: 00 80 04 00 00 00 00 00 00 00 00 00 00 00 00 00)";

} // namespace browser_test
