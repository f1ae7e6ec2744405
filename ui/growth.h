// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// How a window that can be made larger than its template shares the extra room among its
// controls, and how large it opens on a screen. Plain arithmetic on pixels, so that the rules can
// be checked without a window.

namespace ui {

// What a control does when its window is larger (or, fitted to a small screen, smaller) than the
// size the window's layout was made for. A control that moves keeps its size; one that grows keeps
// its left or top edge. Without a flag a control keeps its place and size.
enum Growth : unsigned {
    kStays = 0,
    kMovesRight = 1u << 0,
    kMovesDown = 1u << 1,
    kGrowsRight = 1u << 2,
    kGrowsDown = 1u << 3,
    kMoves = kMovesRight | kMovesDown,
    kGrows = kGrowsRight | kGrowsDown,
};

struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

struct Extent {
    int width = 0;
    int height = 0;
    friend bool operator==(const Extent&, const Extent&) = default;
};

// Where a control placed at `opening` stands when its window is `extra` pixels wider and higher
// than the layout's size (negative when smaller). A control never gets a negative size.
[[nodiscard]] Placement FollowGrowth(const Placement& opening, unsigned growth, Extent extra);

// How large a window whose layout wants `wanted` (its client area) opens on a screen whose free
// area is `available`, with `frame` taken by the window's decoration; and the least it may be
// made. A window that fits opens at `wanted` and is never made smaller; one that does not opens
// as large as the screen allows, and its content scrolls.
struct ScreenFit {
    Extent opening;
    Extent minimum;
    bool scrolls = false;
    friend bool operator==(const ScreenFit&, const ScreenFit&) = default;
};
[[nodiscard]] ScreenFit FitToScreen(Extent wanted, Extent frame, Extent available);

} // namespace ui
