// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A file's name as one line of text that can be shown anywhere (a window title, a line of a
// report). File names are bytes: a newline or a carriage return in one would break the line
// it is shown on, and bytes that are not UTF-8 would make the whole text read as another code
// page.

#include <string>
#include <string_view>

// Valid UTF-8 stays as it is. Each byte that does not begin a whole, valid UTF-8 sequence
// becomes U+FFFD, one per byte, as Qt decodes a file name (so the name reads as the file dialog
// lists it). Control characters and line separators are written as escapes: \n, \r, \t, \xHH
// for the other ASCII controls and DEL, \uHHHH for C1 controls and U+2028/U+2029. A backslash is
// written \\, so that no escape can be mistaken for a name's own characters.
[[nodiscard]] std::string ShownFileName(std::string_view bytes);
