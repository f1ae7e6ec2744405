// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the program's two top-level windows, the startup dialog and the browser sheet, share:
// the About item of their window menus and the application icon.

#include "ui/constants.h"

#include <QIcon>

namespace ui {
class SystemMenu;
}

inline constexpr ui::UINT IDM_ABOUTBOX = 0x0010;

// Appends a separator and the About item (string 101) to `menu`; nothing when the string is
// empty or missing, or when there is no menu.
void AppendAboutItem(ui::SystemMenu* menu);

// Whether a system command is the About item's. The low four bits are the system's own, so any
// identifier from 0x10 to 0x1F is.
[[nodiscard]] constexpr bool IsAboutCommand(ui::UINT id)
{
    return (id & 0xFFF0) == IDM_ABOUTBOX;
}

// The application icon's resource.
inline constexpr unsigned kApplicationIconId = 128;

// Icon 128, loaded through the application object when there is one.
[[nodiscard]] QIcon ApplicationIcon();
