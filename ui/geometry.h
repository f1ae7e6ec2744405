// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Rectangles and sizes in the window system's shape: a rectangle by its edges, the right and
// bottom edges just outside it.

#include <QRect>
#include <QSize>

namespace ui {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    [[nodiscard]] int Width() const { return right - left; }
    [[nodiscard]] int Height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

[[nodiscard]] inline Rect toRect(const QRect& rect)
{
    return Rect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

[[nodiscard]] inline QRect toQRect(const Rect& rect)
{
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

} // namespace ui
