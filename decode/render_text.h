// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// One function decoded, as text in the layout of `lspci -vvv`: the address line, then one
// line per register of the header, then each capability on a line of its own ("Capabilities:
// [50] Power Management") with its registers indented below it, and a blank line.

#include "decode/render_function.h"

#include <string>

namespace decode {

void AppendFunctionText(std::string& out, const RenderedFunction& function);

} // namespace decode
