// SPDX-License-Identifier: GPL-2.0-or-later
// How a dialog handles what reaches it: system commands and the window menu, posted and sent
// messages, commands and notifications from its controls, the Enter key.

#include "ui/dialog.h"

#include "ui/device_context.h"
#include "ui/registered_message.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPalette>
#include <QPushButton>
#include <QWindow>

namespace ui {
namespace {

int loWord(WPARAM value)
{
    return static_cast<int>(static_cast<std::int16_t>(value & 0xFFFF));
}

int hiWord(WPARAM value)
{
    return static_cast<int>(static_cast<std::int16_t>((value >> 16) & 0xFFFF));
}

} // namespace

void Dialog::OnSysCommand(UINT id, LPARAM)
{
    QWidget* window = widget();
    if (window == nullptr)
        return;
    switch (id & 0xFFF0) {
    case SC_CLOSE: {
        // Closing is Cancel, unless the dialog's Cancel button is there and disabled.
        QWidget* cancel = controlWidget(IDCANCEL);
        if (cancel != nullptr && !cancel->isEnabled()) {
            QApplication::beep();
            return;
        }
        routeCommand(cancel, IDCANCEL, BN_CLICKED);
        return;
    }
    case SC_MINIMIZE:
        window->showMinimized();
        return;
    case SC_MAXIMIZE:
        window->showMaximized();
        return;
    case SC_RESTORE:
        window->showNormal();
        return;
    case SC_MOVE:
        if (QWindow* handle = window->windowHandle())
            handle->startSystemMove();
        return;
    case SC_SIZE:
        if (QWindow* handle = window->windowHandle(); handle && window->minimumSize() != window->maximumSize())
            handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        return;
    default:
        return;
    }
}

SystemMenu* Dialog::GetSystemMenu(BOOL revert)
{
    QWidget* window = widget();
    if (window == nullptr || m_systemMenu == nullptr)
        return nullptr;
    if (revert) {
        const res::Style style = windowStyle();
        m_systemMenu.reset();
        m_systemMenu = std::make_unique<SystemMenu>(*window, style, [this](UINT id) { OnSysCommand(id, 0); });
        return nullptr;
    }
    return m_systemMenu.get();
}

void Dialog::popupSystemMenu(const QPoint& globalPos)
{
    if (m_systemMenu)
        m_systemMenu->popup(globalPos);
}

BOOL Dialog::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* window = widget();
    if (window == nullptr)
        return FALSE;
    // Qt takes ownership of a posted event.
    QCoreApplication::postEvent(window, new MessageEvent(message, wParam, lParam));
    return TRUE;
}

LRESULT Dialog::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        return 0;
    case WM_COMMAND:
        routeCommand(controlWidget(loWord(wParam)), loWord(wParam), hiWord(wParam));
        return 0;
    default:
        break;
    }
    if (const std::optional<LRESULT> handled = m_handlers.dispatchMessage<Dialog>(*this, message, wParam, lParam))
        return *handled;
    return Default(message, wParam, lParam);
}

LRESULT Dialog::Default(UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_ICONERASEBKGND && wParam != 0) {
        DeviceContext* dc = DeviceContext::FromHandle(wParam);
        if (const QWidget* window = widget())
            dc->FillRect(toRect(window->rect()), toColorRef(window->palette().color(QPalette::Window)));
        return 1;
    }
    return 0;
}

void Dialog::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    SendMessage(message, wParam, lParam);
}

void Dialog::routeCommand(QWidget* from, int id, int code)
{
    if (Window* control = Window::FromWidget(from); control != nullptr && control != this) {
        if (control->handleReflected(code))
            return;
    }
    if (m_handlers.dispatchCommand<Dialog>(*this, id, code))
        return;
    if (code == BN_CLICKED && id == IDOK)
        OnOK();
    else if (code == BN_CLICKED && id == IDCANCEL)
        OnCancel();
}

void Dialog::routeNotify(QWidget* from, NotifyHeader& header, LRESULT* result)
{
    Window* control = Window::FromWidget(from);
    header.from = control;
    if (control != nullptr && control != this && control->handleReflected(header.code))
        return;
    m_handlers.dispatchNotify<Dialog>(*this, header, result);
}

void Dialog::handleEnter()
{
    QWidget* window = widget();
    if (window == nullptr)
        return;
    // The default push button, which is the focused one when a push button has the focus.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isVisible()) {
            if (button->isEnabled())
                button->click();
            return;
        }
    }
    routeCommand(controlWidget(IDOK), IDOK, BN_CLICKED);
}

} // namespace ui
