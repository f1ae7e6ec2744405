#include "ui/paint_dc.h"

#include "ui/dialog.h"

#include <QPaintEvent>

namespace ui {

PaintDC::PaintDC(Dialog& window) : DeviceContext(heldPainter, window.widget())
{
    if (window.m_paintEvent != nullptr && window.widget() != nullptr) {
        heldPainter.begin(window.widget());
        heldPainter.setClipRegion(window.m_paintEvent->region());
        m_paint = toRect(window.m_paintEvent->rect());
    }
}

PaintDC::~PaintDC()
{
    if (heldPainter.isActive())
        heldPainter.end();
}

} // namespace ui
