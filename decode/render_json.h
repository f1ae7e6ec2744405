// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The report as JSON, in the format that docs/report-format.md describes: one object holding
// the format's name and version and the list of functions, each with its address, the bytes
// read in hexadecimal and its decoded tree, registers and fields named as `lspci -vvv` names
// them. Written a function at a time, so that a large bus never has to be held as one text.

#include "decode/render_function.h"

#include <string>

namespace decode {

// Raised whenever a reader of an earlier version could misread the document.
inline constexpr int kReportFormatVersion = 2;
inline constexpr const char* kReportFormatName = "slotweave-report";

void AppendJsonBegin(std::string& out);
// `first`: no function came before it in this document.
void AppendJsonFunction(std::string& out, const RenderedFunction& function, bool first);
void AppendJsonEnd(std::string& out);

// `text` as a JSON string, quotes included. Bytes that are no UTF-8 become U+FFFD.
void AppendJsonString(std::string& out, std::string_view text);

} // namespace decode
