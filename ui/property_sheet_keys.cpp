// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/property_sheet_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ui::detail {

int PageStepOfKey(int key, Qt::KeyboardModifiers modifiers)
{
    modifiers &= ~Qt::KeypadModifier;
    const bool control = modifiers == Qt::ControlModifier;
    const bool controlShift = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Tab:
        // Some keyboards give Ctrl+Shift+Tab as Tab with both modifiers.
        return control ? 1 : controlShift ? -1 : 0;
    case Qt::Key_Backtab:
        return controlShift || control ? -1 : 0;
    case Qt::Key_PageDown:
        return control ? 1 : 0;
    case Qt::Key_PageUp:
        return control ? -1 : 0;
    default:
        return 0;
    }
}

SheetKeys::SheetKeys(QWidget& window, std::function<void(int)> turn)
    : QObject(&window), m_window(window), m_turn(std::move(turn))
{
    // Key presses reach the application's filters before the focused widget.
    QCoreApplication::instance()->installEventFilter(this);
}

SheetKeys::~SheetKeys()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool SheetKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    if (static_cast<QWidget*>(watched)->window() != &m_window)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const int step = PageStepOfKey(key->key(), key->modifiers());
    if (step == 0)
        return false;
    m_turn(step);
    return true;
}

} // namespace ui::detail
