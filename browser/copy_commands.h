// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Copy commands on a control or a page. Each is an action of the widget, so that its key works
// while the focus is in the widget; those with a text make the widget's own context menu (a
// right click, Shift+F10 or the Menu key on it), which then opens instead of the window menu.
// The window menu stays on Alt+Space and on the rest of the window.

#include <QKeySequence>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace browser {

struct CopyCommand {
    // The menu item's string; 0 for a command that has a key only.
    unsigned textId = 0;
    QKeySequence key;
    // What is copied; nothing leaves the clipboard as it is.
    std::function<std::optional<std::string>()> text;
};

void AddCopyCommands(QWidget& widget, const std::vector<CopyCommand>& commands);

// Puts `text` (UTF-8) on the clipboard as plain text.
void CopyToClipboard(const std::string& text);

} // namespace browser
