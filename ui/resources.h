// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The application's resources as the framework hands them out: strings from the string table
// in res/, icons compiled into the program from res/icons/.

#include <QIcon>

#include <optional>
#include <string>

namespace ui {

// The text of string `id`, or nothing when the table has no such string (an empty string is
// a string).
[[nodiscard]] std::optional<std::string> LoadString(unsigned id);

// Icon resource `id` with every image size it has (128: 32x32 and 16x16, 130: 32x32); a null
// icon when there is no such resource. Needs the running application.
[[nodiscard]] QIcon LoadIcon(unsigned id);

} // namespace ui
