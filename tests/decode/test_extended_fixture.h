// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the extended capability tests share: the saved buses of tests/data/extended_*.txt (in
// the layout of `lspci -xxxx`), what `lspci -vvv -F` printed for each of them (the files
// ending in _lspci.txt), and the decoding of one structure as the list walk would call it.

#include "decode/decoded.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace decode::test {

struct SavedFunction {
    std::string address; // "00:01.0"
    std::vector<std::uint8_t> bytes;
};

// One "Capabilities: [1a0 v1] Title" block of lspci's output, from 0x100 on.
struct LspciCapability {
    std::uint16_t offset = 0;
    std::uint8_t version = 0;
    std::string title; // the rest of the "Capabilities:" line
    std::string text;  // that line and the indented lines below it
};

[[nodiscard]] std::string DataPath(const std::string& name);
[[nodiscard]] std::vector<SavedFunction> ReadSavedBus(const std::string& name);
// By function address: its extended capabilities as lspci printed them.
[[nodiscard]] std::map<std::string, std::vector<LspciCapability>> ReadLspciExtended(const std::string& name);

// The node the list walk would make for the structure at `offset`, decoded.
[[nodiscard]] Node DecodeAt(const std::vector<std::uint8_t>& bytes, std::uint16_t offset);

// "DLP+", "Requester:+" ...: every flag token of lspci's text, in order, colon dropped.
[[nodiscard]] std::vector<std::string> FlagTokens(const std::string& text);
// The node's flags as lspci writes them, in register and field order. lspci's text does not
// say where a name of several words ("Mem HW Init") begins, so with `lastWord` only the word
// before the sign is kept, as FlagTokens finds it.
[[nodiscard]] std::vector<std::string> FlagsOf(const Node& node, bool lastWord = false);

[[nodiscard]] const Register* FindRegister(const Node& node, const std::string& name);
[[nodiscard]] const Field* FindField(const Node& node, const std::string& registerName, const std::string& field);
// The field's meaning, or "<absent>".
[[nodiscard]] std::string Meaning(const Node& node, const std::string& registerName, const std::string& field);
// "+" or "-" for a flag, "<absent>" when there is none.
[[nodiscard]] std::string Flag(const Node& node, const std::string& registerName, const std::string& field);

} // namespace decode::test
