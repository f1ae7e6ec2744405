// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Reading every PCI function's configuration space: the live bus through libpci's default
// access method, or a saved bus from a dump file through our own strict reader.

#include "cfgsnap/cfgsnap_ioctl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cfgsnap {

struct BusScan {
    std::vector<ScanRecord> records;        // ascending by domain, bus, device, function
    std::vector<std::uint16_t> configBytes; // per record: bytes of configuration space read
    std::uint32_t error = 0;                // Win32 code when the bus could not be read at all
    std::string reason;                     // with a dump, what was wrong with it and where
};

// Reads the dump file `dumpPath` (as `lspci -x`, `-xxx` or `-xxxx` writes it) or, when it is
// null, the live bus. A dump is taken whole or refused. On the live bus a function whose
// header cannot be read is left out; bytes that cannot be read beyond the header (all but 64
// for a normal user) stay zero, as do those that a `-x` dump does not give.
BusScan ReadBus(const char* dumpPath);

} // namespace cfgsnap
