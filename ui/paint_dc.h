#pragma once

// The drawing context of a window's paint in progress: opened in the window's OnPaint, it
// paints the part of the window that needs painting, and closing it ends the paint.

#include "ui/device_context.h"

#include <QPainter>

namespace ui {

class Dialog;

namespace detail {
// Holds the painter so that it exists before the DeviceContext that draws with it.
struct PainterHolder {
    QPainter heldPainter;
};
} // namespace detail

class PaintDC : private detail::PainterHolder, public DeviceContext {
public:
    // Only inside `window`'s OnPaint; elsewhere the context draws nothing.
    explicit PaintDC(Dialog& window);
    ~PaintDC();
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;

    [[nodiscard]] bool isActive() const { return heldPainter.isActive(); }
    // The area this paint covers, in client coordinates.
    [[nodiscard]] Rect paintRect() const { return m_paint; }

private:
    Rect m_paint;
};

} // namespace ui
