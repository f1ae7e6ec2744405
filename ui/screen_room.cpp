// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/screen_room.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace ui {
namespace {

// What a title bar and borders take when no window tells: the same guess QDialog makes when it
// keeps a dialog on the screen.
constexpr Extent kGuessedFrame{10, 40};
constexpr int kUnbounded = 1 << 20;

Extent frameOf(const QWindow& window)
{
    const QMargins margins = window.frameMargins();
    return Extent{margins.left() + margins.right(), margins.top() + margins.bottom()};
}

Extent framedExtent(const QWidget& window)
{
    if (const QWidget* owner = window.parentWidget()) {
        if (const QWindow* handle = owner->window()->windowHandle()) {
            const Extent frame = frameOf(*handle);
            if (frame.height > 0)
                return frame;
        }
    }
    for (const QWindow* shown : QGuiApplication::topLevelWindows()) {
        if (!shown->isVisible())
            continue;
        const Extent frame = frameOf(*shown);
        if (frame.height > 0)
            return frame;
    }
    return kGuessedFrame;
}

} // namespace

ScreenRoom ScreenRoomFor(const QWidget& window)
{
    const QWidget* owner = window.parentWidget();
    QScreen* screen = owner != nullptr ? owner->window()->screen() : window.screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    // Without a screen there is nothing to fit into: the window takes the room it wants.
    if (screen == nullptr || screen->availableGeometry().isEmpty())
        return ScreenRoom{Extent{kUnbounded, kUnbounded}, Extent{}};
    const QRect free = screen->availableGeometry();
    return ScreenRoom{Extent{free.width(), free.height()}, framedExtent(window)};
}

} // namespace ui
