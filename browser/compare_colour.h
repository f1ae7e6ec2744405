// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The colour of a value that changed since the saved bus compared with: red, made lighter on a
// dark window colour and darker on a light one just enough to reach the contrast asked of text.

#include "browser/data_display_colour.h"

namespace browser {

[[nodiscard]] PackedColour ChangedColour(PackedColour background);

} // namespace browser
