// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/details_access.h"

#include "browser/details_view.h"
#include "browser/device_page.h"
#include "ui/property_sheet.h"

#include <QAction>
#include <QShortcut>
#include <QWidget>

namespace browser {
namespace {

constexpr const char* kShortcutName = "detailsShortcut";

} // namespace

void InstallDetailsAccess(PCIData& page)
{
    QWidget* window = page.widget();
    if (window == nullptr)
        return;
    // The page outlives neither its window nor these connections, which go with the window.
    PCIData* const owner = &page;
    // One shortcut for the whole sheet, so that it works wherever the focus is (the tab bar
    // among others) and never stands twice for the same keys: it opens the active page's view.
    ui::PropertySheet* sheet = page.GetSheet();
    QWidget* sheetWindow = sheet != nullptr ? sheet->widget() : nullptr;
    if (sheetWindow != nullptr && sheetWindow->findChild<QShortcut*>(kShortcutName) == nullptr) {
        auto* shortcut = new QShortcut(DetailsShortcut(), sheetWindow, nullptr, nullptr, Qt::WindowShortcut);
        shortcut->setObjectName(kShortcutName);
        QObject::connect(shortcut, &QShortcut::activated, sheetWindow, [sheet] {
            ui::PropertyPage* active = sheet->GetActivePage();
            if (active != nullptr && active->IsKindOf(&PCIData::runtimeClass))
                OpenDetails(static_cast<const PCIData&>(*active));
        });
    }

    // An item of the page's context menu, beside its copy commands. The shortcut is the sheet's;
    // the item only shows it.
    auto* item = new QAction(QString::fromUtf8(kDetailsMenuText) + QLatin1Char('\t') +
                                 DetailsShortcut().toString(QKeySequence::NativeText),
                             window);
    QObject::connect(item, &QAction::triggered, window, [owner] { OpenDetails(*owner); });
    window->addAction(item);
}

} // namespace browser
