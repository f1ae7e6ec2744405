// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Keys of a whole window, whichever of its controls has the focus: the sheet's and the startup
// dialog's Ctrl+Q, Ctrl+W and F1.

#include <QKeySequence>

#include <functional>

class QWidget;

namespace browser {

void AddWindowKey(QWidget& window, const QKeySequence& key, std::function<void()> run);
// F1 opens the About box.
void AddAboutKey(QWidget& window);

} // namespace browser
