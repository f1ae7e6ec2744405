// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Window messages registered by name, and the event that carries a posted message. Every
// registration of one name, in whatever letter case, gives the same number; the numbers lie
// in the system's range for registered messages (0xC000 to 0xFFFF). Registration needs no
// running application, so a message can be registered during static initialisation.

#include "ui/constants.h"

#include <QEvent>

namespace ui {

// 0 when the name is null or empty, or when no number is left.
[[nodiscard]] UINT RegisterWindowMessageA(const char* name);

// A message posted to a window; Dialog::PostMessage creates it and the dialog's window hands
// it to the dialog's handler for the message when the event loop delivers it.
class MessageEvent : public QEvent {
public:
    MessageEvent(UINT message, WPARAM wParam, LPARAM lParam);

    UINT message;
    WPARAM wParam;
    LPARAM lParam;

    // The event type of messages that are not registered ones (registered ones use their own
    // number as the event type).
    [[nodiscard]] static QEvent::Type plainMessageType();
};

} // namespace ui
