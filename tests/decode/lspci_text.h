// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Readers for the two texts the decoding tests compare against: a saved bus in the layout of
// `lspci -xxx`/`-xxxx` (a line per function, then lines of 16 bytes), and what `lspci -vvv -F`
// printed for the same file, cut into functions and, within each, into the header and the
// capabilities it listed.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace decode_test {

struct SavedFunction {
    std::string address; // as the file gives it: "00:1c.0"
    std::vector<std::uint8_t> bytes;
};

// Functions in file order; a function's bytes end at the last line given.
[[nodiscard]] std::vector<SavedFunction> ReadSavedBus(const std::string& path);

struct LspciSection {
    std::uint16_t offset = 0; // of the capability; 0 for the header
    int version = -1;         // of an extended capability, as "[100 v1]" gives it
    std::string title;        // the rest of the "Capabilities:" line
    std::vector<std::string> lines;
};

struct LspciFunction {
    std::string address;
    LspciSection header;
    std::vector<LspciSection> capabilities; // in the order listed
};

[[nodiscard]] std::map<std::string, LspciFunction> ReadLspciVerbose(const std::string& path);

// Every `Name+`/`Name-` of the section's lines as name and value; "PME(D0+,D1-,...)" gives one
// flag per state, named "PME(D0)" and so on.
[[nodiscard]] std::vector<std::pair<std::string, bool>> Flags(const LspciSection& section);

// The text after "Key " up to the next comma or line end in the first line that has "Key:"
// at its start ("LnkSta", "Speed" gives "5GT/s (downgraded)").
[[nodiscard]] std::string Value(const LspciSection& section, const std::string& key, const std::string& name);

// What lspci gives field `name` in the lines of `key` (its line and the lines that continue
// it): "Name value", "Name: value" or "Name=value" among the parts that commas and semicolons
// separate, flags and "Word:" before it skipped; for an empty name, all after "Key: ". With
// `toLineEnd`, a "Name: value" runs to the line's end, commas and all ("memory space,
// prefetchable"). Nothing when lspci does not show the key or the field.
[[nodiscard]] std::optional<std::string> FieldValue(const LspciSection& section, const std::string& key,
                                                    const std::string& name, bool toLineEnd = false);

} // namespace decode_test
