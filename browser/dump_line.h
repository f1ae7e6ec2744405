// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The texts of one line of the data dump list: its offset column and its data column in one of
// the eight dump formats. Each line stands for 4 bytes read as a little-endian 32-bit value.

#include <cstdint>
#include <string>

namespace browser {

// Format codes, in the order of the format names in the string table (200 to 207).
enum DumpFormat : int {
    HexBytes = 0,
    HexWords = 1,
    HexDWords = 2,
    DecimalBytes = 3,
    DecimalWords = 4,
    DecimalDWords = 5,
    AnsiCharacters = 6,
    UnicodeCharacters = 7,
};
inline constexpr int kDumpFormatCount = 8;

// The offset column is as wide as this text in the list's font; offsets end where it ends.
inline constexpr const char* kOffsetColumnSample = "000:  ";

// A byte as a character: itself from 0x20 to 0x7F, "." otherwise (the byte is read as a signed
// 8-bit number and values below 32 are replaced, so 0x7F shows as itself).
[[nodiscard]] char DumpCharacter(std::uint8_t byte);

// "%3d:  " of the item's region offset, 4 bytes per item: item 47 is "188:  ".
[[nodiscard]] std::string DumpOffsetText(int itemIndex);

// The data column for `value` in format `format`, most significant part first. A code outside
// 0 to 7 gives an empty text.
[[nodiscard]] std::string DumpDataText(std::uint32_t value, int format);

// String 350: the data column, in every format, of a line whose bytes the driver did not read.
inline constexpr unsigned kStringNotRead = 350;

// How many of the 48 dump lines, from the first, hold bytes that the driver read, when it
// reported `recordBytes` bytes of the record: a line counts only when all four of its bytes
// (record offsets 68 + 4 * line onwards) were read.
[[nodiscard]] int ReadDumpLineCount(std::uint32_t recordBytes);

} // namespace browser
