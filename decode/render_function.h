// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the text and JSON renderers show of one function: its address, the caller's name for
// it, the bytes of configuration space that were read and their decoded tree.

#include "cfgsnap/function_facts.h"
#include "decode/decoded.h"

#include <cstdint>
#include <span>
#include <string>

namespace decode {

struct FunctionAddress {
    std::uint32_t domain = 0;
    std::uint32_t bus = 0;
    std::uint32_t device = 0;
    std::uint32_t function = 0;
};

struct RenderedFunction {
    FunctionAddress address;
    // "Ethernet controller: Orvane ..." as the caller names the function; may be empty.
    std::string title;
    std::span<const std::uint8_t> bytes;
    const DecodedFunction* decoded = nullptr;
    // lspci writes every address with its domain once any function lies outside domain 0.
    bool withDomain = false;
    // What the system (or the saved bus) knows of the function besides; null: nothing.
    const cfgsnap::FunctionFacts* facts = nullptr;
};

// "00:1f.3", or "0001:00:1f.3" outside domain 0 or `withDomain`, as lspci writes an address.
[[nodiscard]] std::string SlotText(const FunctionAddress& address, bool withDomain = false);

// A field as lspci writes it: "BusMaster+", "Speed 2.5GT/s", "Count=1/1".
[[nodiscard]] std::string FieldText(const Field& field);
void AppendFieldText(std::string& out, const Field& field);

// `value` in lower-case hexadecimal of at least `digits` digits, and in decimal. A report
// writes hundreds of thousands of numbers; printf's machinery would be most of its time.
void AppendHex(std::string& out, std::uint64_t value, int digits);
void AppendDecimal(std::string& out, std::uint64_t value);

} // namespace decode
