// SPDX-License-Identifier: GPL-2.0-or-later
#include "startup/run_event_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace {

// How long ShowAndPaint waits for the window system to put a window on screen.
constexpr int kExposeBoundMs = 2000;

bool OpensAWindowOfItsOwn(const QEvent* event)
{
    if (event->type() == QEvent::ContextMenu)
        return true;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Space && modifiers == Qt::AltModifier) ||
           (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) || key->key() == Qt::Key_Menu;
}

} // namespace

RunEventPump::RunEventPump(QWidget* dialog)
    : m_dialog(dialog), m_pump([] { QCoreApplication::processEvents(QEventLoop::AllEvents); })
{
    QCoreApplication::instance()->installEventFilter(this);
    // The event loop keeps the windows alive by itself while it runs; the waits need to pump
    // only once it has been held up for a while.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, this, [] { platform::NoteEventsHandled(); });
}

RunEventPump::~RunEventPump()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool RunEventPump::eventFilter(QObject* watched, QEvent* event)
{
    if (OpensAWindowOfItsOwn(event)) {
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (widget != nullptr && widget->window() == m_dialog)
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void RunEventPump::PaintWhenOnScreen(QWidget* window)
{
    QElapsedTimer waited;
    waited.start();
    while (window->windowHandle() != nullptr && !window->windowHandle()->isExposed() &&
           waited.elapsed() < kExposeBoundMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    window->repaint();
}
