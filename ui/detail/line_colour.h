// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The colour of a tree's dotted lines and of its expand boxes. The palette's dark shade serves
// on the light backgrounds it was made for; a dark palette's dark shade can lie within a few
// steps of its background (1.02:1 with a dark desktop theme), and the lines disappear.

#include <cstdint>

namespace ui::detail {

// Colours as 0xRRGGBB.
using Rgb = std::uint32_t;

// What lines and boxes that the user needs to see reach against their background.
inline constexpr double kGraphicContrast = 3.0;

// The contrast ratio of two colours, 1 to 21, from their relative luminance (sRGB).
[[nodiscard]] double ContrastRatio(Rgb first, Rgb second);

// `dark` where it reaches kGraphicContrast against `background`; otherwise the grey halfway
// between `background` and `text`, or `text` itself where even that grey does not reach it.
[[nodiscard]] Rgb TreeLineColour(Rgb background, Rgb dark, Rgb text);

} // namespace ui::detail
