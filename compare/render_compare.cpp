// SPDX-License-Identifier: GPL-2.0-or-later
#include "compare/render_compare.h"

#include "decode/pci_registers.h"
#include "decode/render_json.h"

namespace compare {
namespace {

std::string HexWord(std::uint16_t value)
{
    std::string text;
    decode::AppendHex(text, value, 4);
    return text;
}

std::uint16_t Word(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return offset + 2 <= bytes.size() ? static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8) : 0;
}

// "[8086:10d3]": who the function is, for a function the other bus lacks.
std::string IdsText(const BusFunction& function)
{
    return "[" + HexWord(Word(function.bytes, decode::reg::kVendorId)) + ":" +
           HexWord(Word(function.bytes, decode::reg::kDeviceId)) + "]";
}

std::string Slot(const BusFunction& function, const Comparison& comparison)
{
    return decode::SlotText(function.address, comparison.withDomain);
}

std::string UnpairedText(const UnpairedGroup& group)
{
    return std::to_string(group.inA) + " function" + (group.inA == 1 ? "" : "s") + " only in A and " +
           std::to_string(group.inB) + " only in B have the IDs " + HexWord(group.vendor) + ":" +
           HexWord(group.device) + ", subsystem " + HexWord(group.subsystemVendor) + ":" + HexWord(group.subsystem) +
           ": not paired";
}

std::string MovedText(const FunctionChanges& function, const std::vector<BusFunction>& a,
                      const std::vector<BusFunction>& b, const Comparison& comparison)
{
    return Slot(a[function.a], comparison) + " -> " + Slot(b[function.b], comparison) + " moved, paired by its IDs " +
           IdsText(a[function.a]);
}

void AppendSlotList(std::string& out, const char* key, const std::vector<std::size_t>& indices,
                    const std::vector<BusFunction>& bus, const Comparison& comparison)
{
    decode::AppendJsonString(out, key);
    out += ":[";
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const BusFunction& function = bus[indices[i]];
        out += i == 0 ? "{" : ",{";
        out += "\"slot\":";
        decode::AppendJsonString(out, Slot(function, comparison));
        out += ",\"vendor\":";
        decode::AppendJsonString(out, HexWord(Word(function.bytes, decode::reg::kVendorId)));
        out += ",\"device\":";
        decode::AppendJsonString(out, HexWord(Word(function.bytes, decode::reg::kDeviceId)));
        out += '}';
    }
    out += ']';
}

} // namespace

std::string ChangeText(const Change& change)
{
    std::string text = change.structure;
    const auto part = [&text](const std::string& word) {
        if (word.empty())
            return;
        if (!text.empty())
            text += ' ';
        text += word;
    };
    if (change.structure.empty() && change.registerName.empty()) {
        std::string bytes = "bytes ";
        decode::AppendHex(bytes, change.offset, 3);
        bytes += ':';
        part(bytes);
    }
    part(change.registerName);
    // A flag's value names it already ("BusMaster+"); a valued field's does not ("x16").
    if (!change.field.empty() && change.before.rfind(change.field, 0) != 0)
        part(change.field);
    part(change.before + " -> " + change.after);
    return text;
}

void AppendComparisonText(std::string& out, const Comparison& comparison, const std::vector<BusFunction>& a,
                          const std::vector<BusFunction>& b)
{
    for (const std::size_t i : comparison.onlyInA)
        out += "Only in A: " + Slot(a[i], comparison) + " " + IdsText(a[i]) + "\n";
    for (const std::size_t j : comparison.onlyInB)
        out += "Only in B: " + Slot(b[j], comparison) + " " + IdsText(b[j]) + "\n";
    for (const UnpairedGroup& group : comparison.unpaired)
        out += UnpairedText(group) + "\n";
    for (const FunctionChanges& function : comparison.functions) {
        if (function.moved)
            out += MovedText(function, a, b, comparison) + "\n";
        const std::string slot = Slot(a[function.a], comparison);
        for (const Change& change : function.changes)
            out += slot + " " + ChangeText(change) + "\n";
    }
}

void AppendComparisonJson(std::string& out, const Comparison& comparison, const std::vector<BusFunction>& a,
                          const std::vector<BusFunction>& b)
{
    out += "{\"format\":";
    decode::AppendJsonString(out, kCompareFormatName);
    out += ",\"version\":" + std::to_string(kCompareFormatVersion);
    out += comparison.equal() ? ",\"equal\":true," : ",\"equal\":false,";
    AppendSlotList(out, "onlyInA", comparison.onlyInA, a, comparison);
    out += ',';
    AppendSlotList(out, "onlyInB", comparison.onlyInB, b, comparison);
    out += ",\"unpaired\":[";
    for (std::size_t i = 0; i < comparison.unpaired.size(); ++i) {
        const UnpairedGroup& group = comparison.unpaired[i];
        out += i == 0 ? "{" : ",{";
        out += "\"vendor\":";
        decode::AppendJsonString(out, HexWord(group.vendor));
        out += ",\"device\":";
        decode::AppendJsonString(out, HexWord(group.device));
        out += ",\"subsystemVendor\":";
        decode::AppendJsonString(out, HexWord(group.subsystemVendor));
        out += ",\"subsystem\":";
        decode::AppendJsonString(out, HexWord(group.subsystem));
        out += ",\"onlyInA\":" + std::to_string(group.inA) + ",\"onlyInB\":" + std::to_string(group.inB);
        out += ",\"text\":";
        decode::AppendJsonString(out, UnpairedText(group));
        out += '}';
    }
    out += "],\"functions\":[";
    for (std::size_t f = 0; f < comparison.functions.size(); ++f) {
        const FunctionChanges& function = comparison.functions[f];
        out += f == 0 ? "{" : ",{";
        out += "\"slotA\":";
        decode::AppendJsonString(out, Slot(a[function.a], comparison));
        out += ",\"slotB\":";
        decode::AppendJsonString(out, Slot(b[function.b], comparison));
        out += function.moved ? ",\"moved\":true" : ",\"moved\":false";
        out += ",\"changes\":[";
        for (std::size_t c = 0; c < function.changes.size(); ++c) {
            const Change& change = function.changes[c];
            out += c == 0 ? "{" : ",{";
            out += "\"structure\":";
            decode::AppendJsonString(out, change.structure);
            out += ",\"offset\":" + std::to_string(change.offset);
            out += ",\"register\":";
            decode::AppendJsonString(out, change.registerName);
            out += ",\"field\":";
            decode::AppendJsonString(out, change.field);
            out += ",\"before\":";
            decode::AppendJsonString(out, change.before);
            out += ",\"after\":";
            decode::AppendJsonString(out, change.after);
            out += ",\"text\":";
            decode::AppendJsonString(out, ChangeText(change));
            out += '}';
        }
        out += "]}";
    }
    out += "]}\n";
}

} // namespace compare
