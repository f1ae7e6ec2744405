// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/render_saved.h"

namespace decode {
namespace {

constexpr std::size_t kBytesPerLine = 16;
// lspci writes offsets below 0x100 with two digits, the extended space's with three.
constexpr std::size_t kExtendedOffset = 0x100;

} // namespace

void AppendSavedFunction(std::string& out, const SavedFunction& function)
{
    out += SlotText(function.address, true);
    if (!function.names.empty()) {
        out += ' ';
        out += function.names;
    }
    out += '\n';
    for (const std::string& line : function.details) {
        out += '\t';
        out += line;
        out += '\n';
    }
    const std::size_t whole = function.bytes.size() - function.bytes.size() % kBytesPerLine;
    for (std::size_t at = 0; at < whole; at += kBytesPerLine) {
        AppendHex(out, at, at < kExtendedOffset ? 2 : 3);
        out += ':';
        for (std::size_t i = at; i < at + kBytesPerLine; ++i) {
            out += ' ';
            AppendHex(out, function.bytes[i], 2);
        }
        out += '\n';
    }
    out += '\n';
}

} // namespace decode
