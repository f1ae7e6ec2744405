// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// How bordered controls are drawn. Until the application asks for the three-dimensional look
// a border (WS_BORDER) is a flat one-pixel line, as the window system drew it; afterwards it is
// the style's sunken frame.

class QWidget;

namespace ui::detail {

void setThreeDLook(bool enabled);
[[nodiscard]] bool threeDLook();

// Gives `control` the border its template asks for, in the current look.
void applyBorder(QWidget& control, bool bordered);

} // namespace ui::detail
