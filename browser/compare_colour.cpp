// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/compare_colour.h"

#include <algorithm>

namespace browser {
namespace {

constexpr PackedColour Pack(int red, int green, int blue)
{
    return static_cast<PackedColour>(red | (green << 8) | (blue << 16));
}

constexpr int kRed = 0xC8;
constexpr PackedColour kWhite = Pack(255, 255, 255);
constexpr PackedColour kBlack = Pack(0, 0, 0);

} // namespace

PackedColour ChangedColour(PackedColour background)
{
    const PackedColour red = Pack(kRed, 0, 0);
    if (ContrastRatio(red, background) >= kTextContrast)
        return red;
    // Towards white on a dark background, towards black on a light one: white or black reaches
    // 4.5:1 against any colour, so the walk ends within its steps.
    const bool dark = ContrastRatio(kWhite, background) >= ContrastRatio(kBlack, background);
    for (int step = 1; step <= 255; ++step) {
        const PackedColour candidate =
            dark ? Pack(std::min(255, kRed + step), step, step) : Pack(std::max(0, kRed - step), 0, 0);
        if (ContrastRatio(candidate, background) >= kTextContrast)
            return candidate;
    }
    return dark ? kWhite : kBlack;
}

} // namespace browser
