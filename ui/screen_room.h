// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The room a top-level window has on the screen it opens on: the screen's free area (without
// panels and docks) and what the window manager's decoration will take around the client area.

#include "ui/growth.h"

class QWidget;

namespace ui {

struct ScreenRoom {
    Extent available;
    Extent frame;
};

// Before the window is shown its own decoration is not known yet: it is taken to be as large as
// that of the windows already framed (the owner's, or any shown one), and without any as Qt's own
// guess for dialogs.
[[nodiscard]] ScreenRoom ScreenRoomFor(const QWidget& window);

} // namespace ui
