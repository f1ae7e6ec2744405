// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/render_json.h"

#include "decode/format_text.h"
#include "decode/system_facts.h"

#include <array>
#include <string_view>
#include <vector>

namespace decode {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The length of the UTF-8 sequence at the start of `text`, or 0 when it is none.
std::size_t Utf8Length(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t least = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void AppendKey(std::string& out, std::string_view key)
{
    AppendJsonString(out, key);
    out += ':';
}

// Writes the keys of one object, unique: a second register or field of the same name gets
// " (2)". Objects hold a few dozen keys at most, so the names seen are looked through in turn.
class KeyWriter {
public:
    void write(std::string& out, const std::string& name)
    {
        unsigned seen = 1;
        for (std::size_t i = 0; i < m_count; ++i)
            seen += *m_inline[i] == name ? 1 : 0;
        for (const std::string* earlier : m_more)
            seen += *earlier == name ? 1 : 0;
        if (m_count < m_inline.size())
            m_inline[m_count++] = &name;
        else
            m_more.push_back(&name);
        if (seen == 1) {
            AppendKey(out, name);
            return;
        }
        AppendKey(out, name + " (" + std::to_string(seen) + ")");
    }

private:
    // Room for the keys of nearly every object without asking for memory.
    std::array<const std::string*, 48> m_inline{};
    std::size_t m_count = 0;
    std::vector<const std::string*> m_more;
};

// ,"key":number
void AppendNumberKey(std::string& out, const char* key, std::uint64_t value)
{
    out += ",\"";
    out += key;
    out += "\":";
    AppendDecimal(out, value);
}

void AppendHex(std::string& out, std::span<const std::uint8_t> bytes)
{
    out += '"';
    const std::size_t at = out.size();
    out.resize(at + bytes.size() * 2);
    char* digit = out.data() + at;
    for (const std::uint8_t byte : bytes) {
        *digit++ = kHexDigits[byte >> 4];
        *digit++ = kHexDigits[byte & 0xF];
    }
    out += '"';
}

// A register's fields: a flag as true or false, any other field as lspci's words for it.
void AppendFieldObject(std::string& out, const std::vector<Field>& fields)
{
    out += '{';
    static const std::string kUnnamed = "value";
    KeyWriter keys;
    bool first = true;
    for (const Field& field : fields) {
        if (!first)
            out += ',';
        first = false;
        keys.write(out, field.name.empty() ? kUnnamed : field.name);
        if (field.flag)
            out += field.set() ? "true" : "false";
        else
            AppendJsonString(out, field.meaning);
    }
    out += '}';
}

void AppendRegisters(std::string& out, const std::vector<Register>& registers)
{
    out += '{';
    KeyWriter keys;
    bool first = true;
    for (const Register& reg : registers) {
        if (reg.name.empty())
            continue;
        if (!first)
            out += ',';
        first = false;
        keys.write(out, reg.name);
        AppendFieldObject(out, reg.fields);
    }
    out += '}';
}

void AppendNode(std::string& out, const Node& node)
{
    out += '{';
    AppendKey(out, "name");
    AppendJsonString(out, node.name);
    if (node.kind != NodeKind::Header) {
        AppendNumberKey(out, "id", node.id);
        AppendNumberKey(out, "offset", node.offset);
        if (node.kind == NodeKind::ExtendedCapability)
            AppendNumberKey(out, "version", node.version);
    }
    // What lspci prints on the capability's own line.
    for (const Register& reg : node.registers) {
        if (reg.name.empty()) {
            out += ',';
            AppendKey(out, "fields");
            AppendFieldObject(out, reg.fields);
            break;
        }
    }
    out += ',';
    AppendKey(out, "registers");
    AppendRegisters(out, node.registers);
    if (!node.known) {
        out += ",\"known\":false,";
        AppendKey(out, "bytes");
        AppendHex(out, node.bytes);
    }
    if (node.cutOff)
        out += ",\"cutOff\":true";
    out += '}';
}

void AppendNodes(std::string& out, const std::vector<Node>& nodes)
{
    out += '[';
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendNode(out, nodes[i]);
    }
    out += ']';
}

const char* ListEndName(ListEnd end)
{
    switch (end) {
    case ListEnd::NoList:
        return "none";
    case ListEnd::EndOfList:
        return "end";
    case ListEnd::Loop:
        return "loop";
    case ListEnd::IntoHeader:
        return "into-header";
    case ListEnd::PastRead:
        return "past-read";
    case ListEnd::TooMany:
        return "too-many";
    case ListEnd::Broken:
        return "broken";
    }
    return "none";
}

} // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    while (!text.empty()) {
        // Most text needs no escape at all: it goes in runs.
        std::size_t plain = 0;
        while (plain < text.size()) {
            const auto byte = static_cast<unsigned char>(text[plain]);
            if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\')
                break;
            ++plain;
        }
        out.append(text.substr(0, plain));
        text.remove_prefix(plain);
        if (text.empty())
            break;
        const char c = text[0];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0xF];
        } else if (byte >= 0x80) {
            const std::size_t length = Utf8Length(text);
            if (length == 0) {
                out += "\\ufffd";
                text.remove_prefix(1);
            } else {
                out.append(text.substr(0, length));
                text.remove_prefix(length);
            }
            continue;
        } else {
            out += c;
        }
        text.remove_prefix(1);
    }
    out += '"';
}

void AppendJsonBegin(std::string& out)
{
    out += FormatText("{\"format\":\"%s\",\"version\":%d,\"functions\":[\n", kReportFormatName, kReportFormatVersion);
}

void AppendJsonFunction(std::string& out, const RenderedFunction& function, bool first)
{
    if (!first)
        out += ",\n";
    const FunctionAddress& address = function.address;
    out += "{\"address\":{\"domain\":";
    AppendDecimal(out, address.domain);
    AppendNumberKey(out, "bus", address.bus);
    AppendNumberKey(out, "device", address.device);
    AppendNumberKey(out, "function", address.function);
    out += "},";
    AppendKey(out, "slot");
    AppendJsonString(out, SlotText(address, function.withDomain));
    if (!function.title.empty()) {
        out += ',';
        AppendKey(out, "title");
        AppendJsonString(out, function.title);
    }
    AppendNumberKey(out, "bytesRead", function.bytes.size());
    out += ',';
    AppendKey(out, "bytes");
    AppendHex(out, function.bytes);
    if (function.decoded != nullptr) {
        const DecodedFunction& decoded = *function.decoded;
        out += ',';
        AppendKey(out, "header");
        AppendNode(out, decoded.header);
        out += ',';
        AppendKey(out, "capabilities");
        AppendNodes(out, decoded.capabilities);
        out += ",\"capabilityListEnd\":\"";
        out += ListEndName(decoded.capabilityEnd);
        out += "\",";
        AppendKey(out, "extendedCapabilities");
        AppendNodes(out, decoded.extended);
        out += ",\"extendedListEnd\":\"";
        out += ListEndName(decoded.extendedEnd);
        out += '"';
    }
    AppendJsonFacts(out, function.facts);
    out += '}';
}

void AppendJsonEnd(std::string& out)
{
    out += "\n]}\n";
}

} // namespace decode
