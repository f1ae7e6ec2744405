// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/paint_dc.h"

#include "ui/dialog.h"

#include <QPaintEvent>

namespace ui {

PaintDC::PaintDC(Dialog& window) : DeviceContext(std::make_unique<QPainter>(), window.widget())
{
    if (window.m_paintEvent != nullptr && window.widget() != nullptr) {
        painter().begin(window.widget());
        painter().setClipRegion(window.m_paintEvent->region());
        m_paint = toRect(window.m_paintEvent->rect());
    }
}

PaintDC::~PaintDC()
{
    if (painter().isActive())
        painter().end();
}

} // namespace ui
