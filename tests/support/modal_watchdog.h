// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Watches the modal windows of a GUI test program. One that stays the active modal window
// longer than the limit has nobody to answer it (an unexpected file dialog, a dialog whose
// test returned early): the running test fails, naming the window, and the window is ended, so
// that no test waits for a dialog forever, however deeply it is nested.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace testsupport {

class ModalWatchdog : public QObject {
public:
    explicit ModalWatchdog(std::chrono::milliseconds limit);

private:
    void look();

    std::chrono::milliseconds m_limit;
    QTimer m_timer;
    QPointer<QWidget> m_watched;
    QElapsedTimer m_since;
};

// Ends a modal window as its own code would: a dialog of ours with -2, Qt's own dialogs by
// rejecting them, anything else by closing it.
void EndModalWindow(QWidget& window);

} // namespace testsupport
