// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Splitting a path into drive, directory, file name and extension, as the run-time library's
// _splitpath does, but into strings, so a path of any length splits whole.

#include <string>
#include <string_view>

namespace win32 {

// drive: "C:" when the path starts with a letter and a colon, else empty.
// dir: the rest up to and including the last '/' or '\', else empty.
// fname: what follows, up to the last dot of that file part.
// ext: from that last dot (included) to the end, else empty.
// Any output may be null when the caller does not want it.
void _splitpath(std::string_view path, std::string* drive, std::string* dir, std::string* fname, std::string* ext);

} // namespace win32
