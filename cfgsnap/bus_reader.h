// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Reading every PCI function's configuration space: the live bus through libpci's default
// access method, or a saved bus from a dump file through our own strict reader.

#include "cfgsnap/cfgsnap_ioctl.h"
#include "cfgsnap/dump_parser.h"

#include <array>
#include <cstddef>

#include <cstdint>
#include <string>
#include <vector>

namespace cfgsnap {

struct BusScan {
    std::vector<ScanRecord> records;        // ascending by domain, bus, device, function
    std::vector<std::uint16_t> configBytes; // per record: bytes of configuration space read
    std::vector<ExtendedBytes> extended;    // a saved bus's bytes past 0xFF, where it gave them
    std::vector<SavedFunctionFacts> facts;  // a saved bus's detail lines, where it has them
    std::uint32_t error = 0;                // Win32 code when the bus could not be read at all
    std::string reason;                     // with a dump, what was wrong with it and where
};

// Reads the dump file `dumpPath` (as `lspci -x`, `-xxx` or `-xxxx` writes it) or, when it is
// null, the live bus. A dump is taken whole or refused. On the live bus a function whose
// header cannot be read is left out; bytes that cannot be read beyond the header (all but 64
// for a normal user) stay zero, as do those that a `-x` dump does not give.
BusScan ReadBus(const char* dumpPath);

// One function's whole configuration space, as far as it could be read.
struct ConfigSpaceRead {
    std::array<std::uint8_t, kExtendedConfigSpaceSize> bytes{};
    std::size_t count = 0;
    std::uint32_t error = 0; // Win32 code when not even the header could be read
};

// The function at `busNumber` (domain * 256 + bus) and `slotNumber` on the live bus, read now:
// the header always, past it only with rights, past 0xFF only where the system gives more (PCI
// Express). ERROR_FILE_NOT_FOUND when there is no such function.
ConfigSpaceRead ReadLiveConfigSpace(std::uint32_t busNumber, std::uint32_t slotNumber);

// The same function of a saved bus that ReadBus has read.
ConfigSpaceRead SavedConfigSpace(const BusScan& scan, std::uint32_t busNumber, std::uint32_t slotNumber);

// What a saved bus's detail lines said of one function: nothing for a function without any.
struct SavedFactsRead {
    FunctionFacts facts;
    std::uint32_t error = 0; // ERROR_FILE_NOT_FOUND when the bus has no such function
};
SavedFactsRead SavedFacts(const BusScan& scan, std::uint32_t busNumber, std::uint32_t slotNumber);

} // namespace cfgsnap
