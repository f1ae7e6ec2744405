// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The ways to a function's Details view from its device page: a keyboard shortcut anywhere in
// the sheet while the page is shown, and an item of the page's context menu.

#include <QKeySequence>

class PCIData;

namespace browser {

[[nodiscard]] inline QKeySequence DetailsShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::Key_D);
}

// The text of the context menu's item.
inline constexpr const char* kDetailsMenuText = "&Details...";

// Sets both up on the page's window, once it exists and has its copy commands (whose context
// menu the item joins).
void InstallDetailsAccess(PCIData& page);

} // namespace browser
