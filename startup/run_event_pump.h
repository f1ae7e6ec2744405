// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Keeps the startup dialog alive while its run waits on the driver host: every wait of this
// thread (platform/wait_pump.h) lets the dialog repaint, answer assistive technology and take
// what input it takes during a run (Exit, Escape, the close box). What would open a window of
// its own in the middle of a wait (the window menu, a context menu) is not taken then.

#include "platform/wait_pump.h"

#include <QObject>

#include <memory>

class QWidget;

class RunEventPump : public QObject {
public:
    // `dialog`: the window whose run waits; other windows (the browser sheet) are left alone.
    explicit RunEventPump(QWidget* dialog);
    ~RunEventPump() override;
    RunEventPump(const RunEventPump&) = delete;
    RunEventPump& operator=(const RunEventPump&) = delete;

    // Waits, for at most a short bound, until the shown `window` is on screen, then paints it
    // at once: the first step may start waiting before the event loop would have painted it.
    static void PaintWhenOnScreen(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_dialog;
    platform::ScopedWaitPump m_pump;
};
