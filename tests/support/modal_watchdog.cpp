// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/modal_watchdog.h"

#include "ui/dialog.h"
#include "ui/window.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

namespace testsupport {

ModalWatchdog::ModalWatchdog(std::chrono::milliseconds limit) : m_limit(limit)
{
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ModalWatchdog::look);
    m_timer.start();
    m_since.start();
}

void ModalWatchdog::look()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != m_watched) {
        m_watched = modal;
        m_since.restart();
        return;
    }
    if (modal == nullptr || m_since.elapsed() < m_limit.count())
        return;
    ADD_FAILURE() << "a modal window stayed up for " << m_limit.count() << " ms with nobody to answer it: \""
                  << modal->windowTitle().toStdString() << "\" (" << modal->metaObject()->className() << " "
                  << modal->objectName().toStdString() << ")";
    m_since.restart();
    EndModalWindow(*modal);
}

void EndModalWindow(QWidget& window)
{
    if (auto* dialog = dynamic_cast<ui::Dialog*>(ui::Window::FromWidget(&window))) {
        dialog->EndDialog(-2);
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(&window)) {
        dialog->reject();
        return;
    }
    window.close();
}

} // namespace testsupport
