// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// One function as a saved bus holds it, in the layout `lspci -D -xxxx` writes: the address with
// its domain and the function's names, the indented detail lines the system gave (as `lspci -vk`
// prints them), then every byte that was read in lines of 16, and a blank line. lspci -F and
// Slotweave's own reader both read it back to the same bytes.

#include "decode/render_function.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace decode {

struct SavedFunction {
    FunctionAddress address;
    // "Host bridge: Orvane Widget 3000 (rev 02)", as lspci names the function; may be empty.
    std::string names;
    // What the system knows of the function beside its registers ("Kernel driver in use: ..."),
    // one line each without the leading tab; the reader skips them, lspci -F ignores them.
    std::vector<std::string> details;
    // The bytes read from offset 0: 64, 128, 256 or 4096. Only whole lines of 16 are written.
    std::span<const std::uint8_t> bytes;
};

void AppendSavedFunction(std::string& out, const SavedFunction& function);

} // namespace decode
