// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/dialog_widget.h"

#include "ui/application.h"
#include "ui/dialog.h"
#include "ui/registered_message.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>

namespace ui::detail {
namespace {

bool deliverMessage(Dialog* owner, QEvent* event, void (*handle)(Dialog&, const MessageEvent&))
{
    auto* message = dynamic_cast<MessageEvent*>(event);
    if (message == nullptr)
        return false;
    if (owner != nullptr)
        handle(*owner, *message);
    return true;
}

} // namespace

DialogWidget::DialogWidget(Dialog& owner, QWidget* parent) : QDialog(parent), m_owner(&owner) {}

void DialogWidget::accept()
{
    if (m_owner)
        m_owner->routeCommand(nullptr, IDOK, BN_CLICKED);
}

void DialogWidget::reject()
{
    if (m_owner)
        m_owner->routeCommand(nullptr, IDCANCEL, BN_CLICKED);
}

void DialogWidget::done(int result)
{
    if (m_owner)
        m_owner->EndDialog(result);
}

bool DialogWidget::event(QEvent* event)
{
    if (deliverMessage(m_owner, event, [](Dialog& dialog, const MessageEvent& message) {
            dialog.handleMessage(message.message, message.wParam, message.lParam);
        }))
        return true;
    return QDialog::event(event);
}

void DialogWidget::keyPressEvent(QKeyEvent* event)
{
    if (m_owner == nullptr) {
        QDialog::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Alt+Space and Shift+F10 open the window menu (the Menu key arrives as a context menu).
    if ((event->key() == Qt::Key_Space && modifiers == Qt::AltModifier) ||
        (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        m_owner->popupSystemMenu(mapToGlobal(QPoint(0, 0)));
        return;
    }
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Escape:
            m_owner->routeCommand(nullptr, IDCANCEL, BN_CLICKED);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_owner->handleEnter();
            return;
        case Qt::Key_F1:
            if (Application* application = Application::instance())
                application->RouteCommand(ID_HELP);
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void DialogWidget::closeEvent(QCloseEvent* event)
{
    // The close box is the system command Close; the dialog decides whether and how it ends.
    event->ignore();
    if (m_owner)
        m_owner->OnSysCommand(SC_CLOSE, 0);
}

void DialogWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_owner == nullptr)
        return;
    const QPoint where = event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(QPoint(0, 0));
    m_owner->popupSystemMenu(where);
    event->accept();
}

void DialogWidget::paintEvent(QPaintEvent* event)
{
    if (m_owner == nullptr) {
        QDialog::paintEvent(event);
        return;
    }
    m_owner->handlePaint(event, [this, event] { QDialog::paintEvent(event); });
}

void ChildDialogWidget::paintEvent(QPaintEvent* event)
{
    if (m_owner == nullptr) {
        QWidget::paintEvent(event);
        return;
    }
    m_owner->handlePaint(event, [this, event] { QWidget::paintEvent(event); });
}

void DialogWidget::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_owner)
        m_owner->layoutFollowers();
}

void ChildDialogWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_owner)
        m_owner->layoutFollowers();
}

ChildDialogWidget::ChildDialogWidget(Dialog& owner, QWidget* parent) : QWidget(parent), m_owner(&owner) {}

bool ChildDialogWidget::event(QEvent* event)
{
    if (deliverMessage(m_owner, event, [](Dialog& dialog, const MessageEvent& message) {
            dialog.handleMessage(message.message, message.wParam, message.lParam);
        }))
        return true;
    return QWidget::event(event);
}

} // namespace ui::detail
