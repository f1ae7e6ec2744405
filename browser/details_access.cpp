// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/details_access.h"

#include "browser/details_view.h"
#include "browser/device_page.h"
#include "ui/property_sheet.h"

#include <QAction>
#include <QShortcut>
#include <QWidget>

namespace browser {

void InstallDetailsAccess(PCIData& page)
{
    QWidget* window = page.widget();
    if (window == nullptr)
        return;
    // The page outlives neither its window nor these connections, which go with the window.
    PCIData* const owner = &page;
    auto* shortcut = new QShortcut(DetailsShortcut(), window, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [owner] { OpenDetails(*owner); });

    // An item of the page's context menu, beside its copy commands. The shortcut is the sheet's;
    // the item only shows it.
    auto* item = new QAction(QString::fromUtf8(kDetailsMenuText) + QLatin1Char('\t') +
                                 DetailsShortcut().toString(QKeySequence::NativeText),
                             window);
    QObject::connect(item, &QAction::triggered, window, [owner] { OpenDetails(*owner); });
    window->addAction(item);
}

} // namespace browser
