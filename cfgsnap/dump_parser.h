// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A strict, streaming reader of the saved buses that `lspci -x`, `-xxx` and `-xxxx` write.
// Each function is an address line ("[dddd:]bb:dd.f name"), optionally followed by the
// indented detail lines of `lspci -v`, then its configuration space as lines of 16 bytes at
// offsets 00, 10, 20 ... in order, 64, 128, 256 or 4096 bytes in all, and a blank line.
// Anything else is refused with the line it was found on and what is wrong with it, so a
// damaged file is never shown as a bus that looks real.

#include "cfgsnap/cfgsnap_ioctl.h"
#include "cfgsnap/function_facts.h"
#include "cfgsnap/saved_facts.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfgsnap {

struct DumpRefusal {
    std::uint32_t error = 0; // Win32 code
    std::uint64_t line = 0;  // 1-based; 0 when the refusal concerns the whole file
    std::string what;
};

// Configuration space past the record's 256 bytes, kept only for a function whose dump gave it
// (`lspci -xxxx`), so that a listing without it costs no more memory per function than before.
struct ExtendedBytes {
    std::size_t record; // index of the function's record
    std::array<std::uint8_t, kExtendedConfigSpaceSize - kConfigSpaceSize> bytes;
};

// What the detail lines of a function said, kept only for a function that has any.
struct SavedFunctionFacts {
    std::size_t record; // index of the function's record
    FunctionFacts facts;
};

class DumpParser {
public:
    // Far more than any line lspci writes (the longest are names of a few hundred characters),
    // and a bound on what one line can make the reader hold.
    static constexpr std::size_t kMaxLineLength = 4096;

    // The next bytes of the file, split anywhere. Returns false once the dump is refused.
    bool feed(std::string_view bytes);

    // The end of the file. Returns false when the dump is refused (an unfinished function,
    // a duplicate address, no function at all).
    bool finish();

    [[nodiscard]] const std::optional<DumpRefusal>& refusal() const { return m_refusal; }

    // The records in ascending order of domain, bus, device and function, once finish() has
    // accepted the dump. Bytes that the dump does not give stay zero.
    // `configBytes`, when given, gets how many bytes of each record's configuration space the
    // dump gave (64, 128 or 256), in the same order.
    // `extended`, when given, gets the bytes past 0xFF of each function whose dump gave 4096,
    // in the same order.
    // `facts`, when given, gets what the detail lines of each function that has any said, in
    // the same order.
    [[nodiscard]] std::vector<ScanRecord> takeRecords(std::vector<std::uint16_t>* configBytes = nullptr,
                                                      std::vector<ExtendedBytes>* extended = nullptr,
                                                      std::vector<SavedFunctionFacts>* facts = nullptr);

private:
    struct Function {
        std::uint64_t key;       // domain, bus, device, function, in that order of weight
        std::uint64_t firstLine; // its address line
        ScanRecord record;
        std::uint16_t configBytes = 0;        // of record.configSpace, what the dump gave
        std::uint32_t extended = kNoExtended; // index into m_extended
        std::uint32_t facts = kNoExtended;    // index into m_facts
    };
    static constexpr std::uint32_t kNoExtended = ~std::uint32_t{0};

    bool takeLine(std::string_view line);
    bool addressLine(std::string_view line);
    bool bytesLine(std::string_view line);
    bool endFunction();
    bool refuse(std::uint32_t error, std::uint64_t line, std::string what);

    std::optional<DumpRefusal> m_refusal;
    std::string m_partial; // the start of a line split across two feeds
    std::uint64_t m_line = 0;
    std::vector<Function> m_functions;
    std::vector<std::array<std::uint8_t, kExtendedConfigSpaceSize - kConfigSpaceSize>> m_extended;
    std::vector<FunctionFacts> m_facts;
    SavedDetails m_details;    // the current function's detail lines
    bool m_inFunction = false; // after an address line, before the blank line that ends it
    std::size_t m_bytes = 0;   // configuration bytes read of the current function
    bool m_finished = false;
};

// "dddd:bb:dd.f", as lspci writes an address with its domain.
std::string FormatAddress(std::uint64_t key);

} // namespace cfgsnap
