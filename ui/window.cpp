// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/window.h"

#include "ui/application.h"
#include "ui/detail/combo_widget.h"
#include "ui/detail/widget_text.h"

#include <QAbstractScrollArea>
#include <QVariant>

namespace ui {
namespace {

constexpr const char* kWindowProperty = "ui_windowObject";
constexpr const char* kIdProperty = "ui_controlId";

} // namespace

const RuntimeClass Window::runtimeClass{"Window", nullptr};

Window::Window() = default;

Window::~Window()
{
    detach();
    if (Application* application = Application::instance())
        application->forgetWindow(this);
}

bool Window::canAttach(const QWidget&) const
{
    return true;
}

bool Window::attach(QWidget* widget, int id)
{
    if (widget == nullptr || !canAttach(*widget))
        return false;
    if (m_widget == widget)
        return true;
    detach();
    // A control stands for one object at a time: a later binding takes it over.
    if (Window* previous = FromWidget(widget))
        previous->detach();
    m_widget = widget;
    widget->setProperty(kWindowProperty, QVariant::fromValue(static_cast<void*>(this)));
    widget->setProperty(kIdProperty, id);
    attached();
    return true;
}

void Window::detach()
{
    if (m_widget.isNull())
        return;
    detaching();
    // A widget taken over by another object keeps that object's binding.
    if (FromWidget(m_widget) == this) {
        m_widget->setProperty(kWindowProperty, QVariant());
        m_widget->setProperty(kIdProperty, QVariant());
    }
    m_widget = nullptr;
}

int Window::GetDlgCtrlID() const
{
    return m_widget.isNull() ? 0 : m_widget->property(kIdProperty).toInt();
}

Window* Window::FromWidget(const QWidget* widget)
{
    if (widget == nullptr)
        return nullptr;
    return static_cast<Window*>(widget->property(kWindowProperty).value<void*>());
}

namespace {

// The bytes last set as a window's text, and the text they became in Qt: as long as the widget
// shows that text unchanged, reading it gives those bytes back. A text that is not UTF-8, such as
// a file name of another encoding, is shown in a code page and would otherwise come back as the
// UTF-8 of what is shown, naming another file.
constexpr const char* kSetBytesProperty = "slotweaveSetBytes";
constexpr const char* kSetTextProperty = "slotweaveSetText";

} // namespace

std::string Window::GetWindowText() const
{
    if (m_widget.isNull())
        return {};
    const QString shown = detail::widgetText(*m_widget);
    const QVariant setText = m_widget->property(kSetTextProperty);
    if (setText.isValid() && setText.toString() == shown) {
        const QByteArray bytes = m_widget->property(kSetBytesProperty).toByteArray();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    return detail::fromQtText(shown);
}

void Window::SetWindowText(std::string_view text)
{
    if (m_widget.isNull())
        return;
    const QString shown = detail::toQtText(text);
    // Kept before the text is set: the change notification may read the text back at once.
    m_widget->setProperty(kSetBytesProperty, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    m_widget->setProperty(kSetTextProperty, shown);
    detail::setWidgetText(*m_widget, shown);
}

BOOL Window::EnableWindow(BOOL enable)
{
    if (m_widget.isNull())
        return FALSE;
    const BOOL wasDisabled = m_widget->isEnabled() ? FALSE : TRUE;
    m_widget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL Window::IsWindowEnabled() const
{
    return !m_widget.isNull() && m_widget->isEnabled() ? TRUE : FALSE;
}

BOOL Window::ShowWindow(int command)
{
    if (m_widget.isNull())
        return FALSE;
    // A child hidden only because its parent is hidden still counts as shown.
    const BOOL wasVisible = m_widget->isHidden() ? FALSE : TRUE;
    if (command == SW_HIDE)
        m_widget->hide();
    else
        m_widget->show();
    return wasVisible;
}

BOOL Window::IsWindowVisible() const
{
    return !m_widget.isNull() && m_widget->isVisible() ? TRUE : FALSE;
}

void Window::SetFocus()
{
    if (!m_widget.isNull())
        m_widget->setFocus(Qt::OtherFocusReason);
}

void Window::UpdateWindow()
{
    if (!m_widget.isNull() && m_widget->isVisible())
        m_widget->repaint();
}

Rect Window::GetWindowRect() const
{
    if (m_widget.isNull())
        return {};
    if (m_widget->isWindow())
        return toRect(m_widget->frameGeometry());
    return toRect(QRect(m_widget->mapToGlobal(QPoint(0, 0)), m_widget->size()));
}

Rect Window::GetClientRect() const
{
    if (m_widget.isNull())
        return {};
    return toRect(m_widget->rect());
}

BOOL Window::SetWindowPos(const Window*, int x, int y, int cx, int cy, UINT flags)
{
    if (m_widget.isNull())
        return FALSE;
    if ((flags & SWP_NOMOVE) == 0)
        m_widget->move(x, y);
    if ((flags & SWP_NOSIZE) == 0)
        detail::setWindowSize(*m_widget, QSize(cx, cy));
    return TRUE;
}

void Window::InvalidateRect(const Rect* rect, BOOL)
{
    if (m_widget.isNull())
        return;
    // A scrolling control paints its items on its viewport.
    QWidget* surface = m_widget;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(m_widget.data()))
        surface = area->viewport();
    if (rect == nullptr)
        surface->update();
    else
        surface->update(toQRect(*rect));
}

void Window::SetAccessibleName(std::string_view name)
{
    if (!m_widget.isNull())
        m_widget->setAccessibleName(detail::toQtText(name));
}

void Window::SetExplanation(std::string_view text)
{
    if (m_widget.isNull())
        return;
    const QString explanation = detail::toQtText(text);
    m_widget->setToolTip(explanation);
    m_widget->setAccessibleDescription(explanation);
}

std::string Window::GetExplanation() const
{
    return m_widget.isNull() ? std::string() : detail::fromQtText(m_widget->toolTip());
}

} // namespace ui
