// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/data_display_colour.h"

#include <algorithm>
#include <cmath>

namespace browser {
namespace {

constexpr PackedColour pack(int red, int green, int blue)
{
    return static_cast<PackedColour>(red | (green << 8) | (blue << 16));
}

constexpr PackedColour kBlue = pack(0, 0, 255);
constexpr PackedColour kWhite = pack(255, 255, 255);
constexpr PackedColour kBlack = pack(0, 0, 0);

double linear(int channel)
{
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(PackedColour colour)
{
    return 0.2126 * linear(static_cast<int>(colour & 0xFF)) + 0.7152 * linear(static_cast<int>((colour >> 8) & 0xFF)) +
           0.0722 * linear(static_cast<int>((colour >> 16) & 0xFF));
}

} // namespace

double ContrastRatio(PackedColour first, PackedColour second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

PackedColour OffsetColour(PackedColour background)
{
    if (ContrastRatio(kBlue, background) >= kTextContrast)
        return kBlue;
    // White or black always reaches 4.5:1 against one colour (the worse of the two still gives
    // 4.58:1), so one of the two walks below ends within its 256 steps.
    const bool dark = ContrastRatio(kWhite, background) >= ContrastRatio(kBlack, background);
    for (int step = 1; step <= 255; ++step) {
        const PackedColour candidate = dark ? pack(step, step, 255) : pack(0, 0, 255 - step);
        if (ContrastRatio(candidate, background) >= kTextContrast)
            return candidate;
    }
    return dark ? kWhite : kBlack;
}

} // namespace browser
