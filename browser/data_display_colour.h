// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The colour of the dump's offset column. Blue (0, 0, 255) on the light window colours it was
// chosen for; on a window colour against which that blue cannot be read (a dark palette), the
// nearest blue that reaches the contrast asked of text, 4.5:1.

#include <cstdint>

namespace browser {

// Colours as the window system packs them: red in the low byte, then green, then blue.
using PackedColour = std::uint32_t;

inline constexpr double kTextContrast = 4.5;

// The contrast ratio of two colours, 1 to 21, from their relative luminance (sRGB).
[[nodiscard]] double ContrastRatio(PackedColour first, PackedColour second);

// Pure blue if it reaches kTextContrast against `background`; otherwise blue made lighter (on a
// dark background) or darker (on a light one) just enough to reach it.
[[nodiscard]] PackedColour OffsetColour(PackedColour background);

} // namespace browser
