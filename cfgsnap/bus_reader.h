#pragma once

// Reading every PCI function's configuration space through libpci: the live bus with the
// library's default access method, or a saved bus from a dump file.

#include "cfgsnap/cfgsnap_ioctl.h"

#include <cstdint>
#include <vector>

namespace cfgsnap {

struct BusScan {
    std::vector<ScanRecord> records; // ascending by domain, bus, device, function
    std::uint32_t error = 0;         // Win32 code when the bus could not be read at all
};

// Reads the dump file `dumpPath` (as `lspci -x`, `-xxx` or `-xxxx` writes it) or, when it is
// null, the live bus. A function whose header cannot be read is left out; bytes that cannot
// be read beyond the header (all but 64 for a normal user, or a `-x` dump) stay zero.
BusScan ReadBus(const char* dumpPath);

} // namespace cfgsnap
