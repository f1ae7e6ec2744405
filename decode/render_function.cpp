// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/render_function.h"

namespace decode {

void AppendHex(std::string& out, std::uint64_t value, int digits)
{
    char text[16];
    int length = 0;
    do {
        text[length++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0 && length < 16);
    for (; length < digits && length < 16; ++length)
        text[length] = '0';
    while (length > 0)
        out += text[--length];
}

void AppendDecimal(std::string& out, std::uint64_t value)
{
    char text[20];
    int length = 0;
    do {
        text[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (length > 0)
        out += text[--length];
}

std::string SlotText(const FunctionAddress& address, bool withDomain)
{
    std::string slot;
    if (address.domain != 0 || withDomain) {
        AppendHex(slot, address.domain, 4);
        slot += ':';
    }
    AppendHex(slot, address.bus, 2);
    slot += ':';
    AppendHex(slot, address.device, 2);
    slot += '.';
    AppendDecimal(slot, address.function);
    return slot;
}

void AppendFieldText(std::string& out, const Field& field)
{
    if (field.flag) {
        out += field.name;
        out += field.set() ? '+' : '-';
        return;
    }
    out += field.name;
    if (!field.name.empty() && field.joiner != '\0') {
        out += field.joiner;
        // A colon is followed by a blank: "Completion Timeout: Range ABCD".
        if (field.joiner == ':')
            out += ' ';
    }
    out += field.meaning;
}

std::string FieldText(const Field& field)
{
    std::string text;
    AppendFieldText(text, field);
    return text;
}

} // namespace decode
