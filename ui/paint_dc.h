// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The drawing context of a window's paint in progress: opened in the window's OnPaint, it
// paints the part of the window that needs painting, and closing it ends the paint.

#include "ui/device_context.h"

namespace ui {

class Dialog;

class PaintDC : public DeviceContext {
public:
    // Only inside `window`'s OnPaint; elsewhere the context draws nothing.
    explicit PaintDC(Dialog& window);
    ~PaintDC();
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;

    [[nodiscard]] bool isActive() const { return painter().isActive(); }
    // The area this paint covers, in client coordinates.
    [[nodiscard]] Rect paintRect() const { return m_paint; }

private:
    Rect m_paint;
};

} // namespace ui
