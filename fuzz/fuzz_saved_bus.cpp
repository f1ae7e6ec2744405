// SPDX-License-Identifier: GPL-2.0-or-later
// The saved-bus reader on any bytes, fed in pieces whose size the input chooses: it either takes
// the file whole, with records in ascending order and no address twice, or refuses it with a line
// that lies in the file; it never reads outside what it was given.

#include "cfgsnap/dump_parser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The pieces are cut at a size that changes with the input's, so that lines split across
    // reads are tried too, while a real dump in the corpus stays the file it is.
    const std::size_t piece = 1 + size % 97;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    cfgsnap::DumpParser parser;
    bool going = true;
    for (std::size_t at = 0; going && at < text.size(); at += piece)
        going = parser.feed(text.substr(at, piece));
    if (going)
        parser.finish();
    const std::vector<cfgsnap::ScanRecord> records = parser.takeRecords();

    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (const auto& refusal = parser.refusal()) {
        if (!records.empty() || refusal->line > lines || refusal->what.empty())
            std::abort();
        return 0;
    }
    if (records.empty())
        std::abort();
    const auto key = [](const cfgsnap::ScanRecord& r) {
        return std::uint64_t{r.busNumber} << 8 | cfgsnap::DeviceNumber(r.slotNumber) << 3 |
               cfgsnap::FunctionNumber(r.slotNumber);
    };
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (key(records[i - 1]) >= key(records[i]))
            std::abort();
    }
    return 0;
}
