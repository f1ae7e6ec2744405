// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/device_context.h"

#include "ui/detail/widget_text.h"
#include "ui/window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>

namespace ui {
namespace {

using detail::toQtText;

} // namespace

QColor toQColor(COLORREF colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

COLORREF toColorRef(const QColor& colour)
{
    return RGB(colour.red(), colour.green(), colour.blue());
}

COLORREF GetSysColor(int index)
{
    const QPalette palette = QApplication::palette();
    switch (index) {
    case COLOR_WINDOW:
        return toColorRef(palette.color(QPalette::Active, QPalette::Base));
    case COLOR_WINDOWTEXT:
        return toColorRef(palette.color(QPalette::Active, QPalette::Text));
    case COLOR_HIGHLIGHT:
        return toColorRef(palette.color(QPalette::Active, QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT:
        return toColorRef(palette.color(QPalette::Active, QPalette::HighlightedText));
    case COLOR_BTNFACE:
        return toColorRef(palette.color(QPalette::Active, QPalette::Button));
    case COLOR_GRAYTEXT:
        return toColorRef(palette.color(QPalette::Disabled, QPalette::Text));
    case COLOR_BTNTEXT:
        return toColorRef(palette.color(QPalette::Active, QPalette::ButtonText));
    default:
        return RGB(0, 0, 0);
    }
}

int GetSystemMetrics(int index)
{
    if (index == SM_CXICON || index == SM_CYICON)
        return QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    return 0;
}

Window* GetFocus()
{
    return Window::FromWidget(QApplication::focusWidget());
}

DeviceContext::DeviceContext(std::unique_ptr<QPainter> painter, const QWidget* window) : DeviceContext(*painter, window)
{
    m_ownPainter = std::move(painter);
}

DeviceContext::DeviceContext(QPainter& painter, const QWidget* window) : m_painter(&painter), m_window(window)
{
    m_state.textColour = toColorRef(palette().color(QPalette::Text));
    m_state.bkColour = toColorRef(palette().color(QPalette::Base));
}

QPalette DeviceContext::palette() const
{
    return m_window ? m_window->palette() : QApplication::palette();
}

void DeviceContext::FillRect(const Rect& rect, COLORREF colour)
{
    m_painter->fillRect(toQRect(rect), toQColor(colour));
}

int DeviceContext::SaveDC()
{
    m_painter->save();
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

BOOL DeviceContext::RestoreDC(int saved)
{
    const int depth = static_cast<int>(m_saved.size());
    const int target = saved < 0 ? depth + saved + 1 : saved;
    if (target < 1 || target > depth)
        return FALSE;
    while (static_cast<int>(m_saved.size()) >= target) {
        m_state = m_saved.back();
        m_saved.pop_back();
        m_painter->restore();
    }
    return TRUE;
}

int DeviceContext::SetBkMode(int mode)
{
    const int previous = m_state.bkMode;
    if (mode == TRANSPARENT || mode == OPAQUE)
        m_state.bkMode = mode;
    return previous;
}

COLORREF DeviceContext::SetBkColor(COLORREF colour)
{
    const COLORREF previous = m_state.bkColour;
    m_state.bkColour = colour;
    return previous;
}

COLORREF DeviceContext::SetTextColor(COLORREF colour)
{
    const COLORREF previous = m_state.textColour;
    m_state.textColour = colour;
    return previous;
}

Size DeviceContext::GetTextExtent(std::string_view text) const
{
    const QFontMetrics metrics(m_painter->font());
    return Size{metrics.horizontalAdvance(toQtText(text)), metrics.height()};
}

BOOL DeviceContext::TextOut(int x, int y, std::string_view text)
{
    const QString shown = toQtText(text);
    const QFontMetrics metrics(m_painter->font());
    if (m_state.bkMode == OPAQUE)
        m_painter->fillRect(QRect(x, y, metrics.horizontalAdvance(shown), metrics.height()),
                            toQColor(m_state.bkColour));
    m_painter->save();
    m_painter->setPen(toQColor(m_state.textColour));
    // TextOut reads left to right, in a right-to-left window too: what is drawn with it (a
    // dump's offsets and bytes) is not turned round by the window's direction.
    m_painter->setLayoutDirection(Qt::LeftToRight);
    m_painter->drawText(QPoint(x, y + metrics.ascent()), shown);
    m_painter->restore();
    return TRUE;
}

BOOL DeviceContext::DrawIcon(int x, int y, const QIcon& icon)
{
    if (icon.isNull())
        return FALSE;
    const int size = GetSystemMetrics(SM_CXICON);
    icon.paint(m_painter, QRect(x, y, size, size));
    return TRUE;
}

void DeviceContext::DrawFocusRect(const Rect& rect)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    m_painter->save();
    QPen pen;
    pen.setWidth(0);
    pen.setDashPattern({1.0, 1.0});
    const QPaintEngine* engine = m_painter->paintEngine();
    if (engine != nullptr && engine->hasFeature(QPaintEngine::RasterOpModes)) {
        // Inverting the pixels makes the rectangle visible on any background and lets a second
        // drawing take it away again.
        m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        pen.setColor(Qt::white);
    } else {
        pen.setColor(palette().color(QPalette::Text));
    }
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->drawRect(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
    m_painter->restore();
}

} // namespace ui
