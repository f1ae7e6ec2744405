// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/window_keys.h"

#include "browser/about_dialog.h"

#include <QAction>
#include <QWidget>

namespace browser {

void AddWindowKey(QWidget& window, const QKeySequence& key, std::function<void()> run)
{
    // The window owns its actions.
    auto* action = new QAction(&window);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, &window, std::move(run));
    window.addAction(action);
}

void AddAboutKey(QWidget& window)
{
    AddWindowKey(window, QKeySequence(Qt::Key_F1), [] {
        CAboutDlg about;
        about.DoModal();
    });
}

} // namespace browser
