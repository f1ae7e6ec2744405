// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Reading a saved bus from its file: only a regular file is opened, it is read in pieces of
// fixed size through the strict dump parser, and every failure comes back as a Win32 code and
// a sentence that names the file (and the line, where there is one).

#include "cfgsnap/cfgsnap_ioctl.h"
#include "cfgsnap/dump_parser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cfgsnap {

struct DumpFile {
    std::vector<ScanRecord> records;        // ascending by domain, bus, device, function
    std::vector<std::uint16_t> configBytes; // per record: bytes of configuration space given
    std::vector<ExtendedBytes> extended;    // past 0xFF, for the functions whose dump gave it
    std::vector<SavedFunctionFacts> facts;  // what the detail lines said, where a function has any
    std::uint32_t error = 0;                // Win32 code when the file gave no bus
    std::string reason;                     // "<path>, line <n>: <what>" or "<path>: <what>"
};

DumpFile ReadDumpFile(const char* path);

// The same, from a descriptor the caller opened (standard input: a pipe, a terminal, a file),
// read to its end; `name` stands for the path in the reasons.
DumpFile ReadDumpStream(int fd, const char* name);

} // namespace cfgsnap
