// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// File names are bytes on Linux, not always UTF-8. Qt decodes them as UTF-8, so a name of another
// encoding reaches a Qt widget with replacement characters, and encoded again it names no file.
// These two turn a path into Qt's text and a path chosen in Qt back into the bytes of the file it
// shows.

#include <QString>

#include <string>
#include <string_view>

namespace ui::detail {

[[nodiscard]] QString pathToQt(std::string_view path);

// The bytes of the existing file that `path` shows: each component that does not exist as its
// UTF-8 is matched against the names in its folder as Qt decodes them. Where nothing matches,
// the UTF-8 of `path`.
[[nodiscard]] std::string pathFromQt(const QString& path);

} // namespace ui::detail
