// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/copy_commands.h"

#include "ui/resources.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

namespace browser {

void CopyToClipboard(const std::string& text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void AddCopyCommands(QWidget& widget, const std::vector<CopyCommand>& commands)
{
    QList<QAction*> menuItems;
    for (const CopyCommand& command : commands) {
        // Owned by the widget, the action goes with it.
        auto* action = new QAction(&widget);
        if (command.textId != 0) {
            action->setText(QString::fromStdString(ui::LoadString(command.textId).value_or(std::string())));
            menuItems.push_back(action);
        }
        action->setShortcut(command.key);
        // A list's or a tree's viewport has the focus on the control's behalf.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(action, &QAction::triggered, &widget, [text = command.text] {
            if (const std::optional<std::string> copied = text())
                CopyToClipboard(*copied);
        });
        widget.addAction(action);
    }
    if (menuItems.isEmpty())
        return;
    widget.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&widget, &QWidget::customContextMenuRequested, &widget, [&widget](const QPoint& at) {
        auto* menu = new QMenu(&widget);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // Every command of the widget that has a text, those added since among them.
        for (QAction* action : widget.actions()) {
            if (!action->text().isEmpty())
                menu->addAction(action);
        }
        // A scroll area reports the place in its viewport.
        auto* area = qobject_cast<QAbstractScrollArea*>(&widget);
        menu->popup((area != nullptr ? area->viewport() : &widget)->mapToGlobal(at));
    });
}

} // namespace browser
