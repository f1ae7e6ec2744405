// SPDX-License-Identifier: GPL-2.0-or-later
// Preloaded into a Qt program (LD_PRELOAD), it ends the process as soon as the first window is
// exposed, that is, when the user would first see it. Timing the whole process from outside then
// gives exec to the first window, for any program and without changing it.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

// The status the process ends with when a window was exposed, so that the timer can tell it
// from a program that ended (or failed) before it showed anything.
constexpr int kExposedStatus = 42;

class ExposeWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose) {
            if (const auto* window = qobject_cast<QWindow*>(watched); window != nullptr && window->isExposed()) {
                std::fflush(nullptr);
                std::_Exit(kExposedStatus);
            }
        }
        return false;
    }
};

void WatchForFirstExpose()
{
    // Lives as long as the process, which it ends.
    static ExposeWatch watch;
    QCoreApplication::instance()->installEventFilter(&watch);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchForFirstExpose)
