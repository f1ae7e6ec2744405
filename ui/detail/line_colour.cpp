// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/line_colour.h"

#include <algorithm>
#include <cmath>

namespace ui::detail {
namespace {

int channel(Rgb colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xFFu);
}

double linear(int value)
{
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(Rgb colour)
{
    return 0.2126 * linear(channel(colour, 16)) + 0.7152 * linear(channel(colour, 8)) +
           0.0722 * linear(channel(colour, 0));
}

Rgb halfway(Rgb first, Rgb second)
{
    Rgb mixed = 0;
    for (const int shift : {16, 8, 0})
        mixed |= static_cast<Rgb>((channel(first, shift) + channel(second, shift) + 1) / 2) << shift;
    return mixed;
}

} // namespace

double ContrastRatio(Rgb first, Rgb second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

Rgb TreeLineColour(Rgb background, Rgb dark, Rgb text)
{
    if (ContrastRatio(dark, background) >= kGraphicContrast)
        return dark;
    const Rgb grey = halfway(background, text);
    return ContrastRatio(grey, background) >= kGraphicContrast ? grey : text;
}

} // namespace ui::detail
