// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/growth.h"

#include <algorithm>

namespace ui {

Placement FollowGrowth(const Placement& opening, unsigned growth, Extent extra)
{
    Placement placed = opening;
    if ((growth & kMovesRight) != 0)
        placed.x += extra.width;
    if ((growth & kMovesDown) != 0)
        placed.y += extra.height;
    if ((growth & kGrowsRight) != 0)
        placed.width = std::max(0, placed.width + extra.width);
    if ((growth & kGrowsDown) != 0)
        placed.height = std::max(0, placed.height + extra.height);
    return placed;
}

ScreenFit FitToScreen(Extent wanted, Extent frame, Extent available)
{
    // A screen too small even for the decoration still leaves the window a pixel of its own.
    const Extent room{std::max(1, available.width - frame.width), std::max(1, available.height - frame.height)};
    const Extent opening{std::min(wanted.width, room.width), std::min(wanted.height, room.height)};
    return ScreenFit{opening, opening, opening.width < wanted.width || opening.height < wanted.height};
}

} // namespace ui
