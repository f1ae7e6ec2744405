// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/details_changes.h"

#include "browser/compare_session.h"
#include "browser/details_view.h"
#include "browser/device_page.h"
#include "ui/property_sheet.h"

namespace browser {

DetailsNode ChangesNode(const BusComparison& comparison, std::size_t function)
{
    DetailsNode node;
    switch (comparison.mark(function)) {
    case FunctionMark::Same:
        node.text = "No changes since " + comparison.fileName();
        break;
    case FunctionMark::Added:
        node.text = "Added since " + comparison.fileName();
        break;
    case FunctionMark::Changed:
        node.text = "Changes since " + comparison.fileName();
        for (const std::string& line : ChangeLines(comparison, function))
            node.children.push_back({line, line, {}});
        break;
    }
    node.accessibleName = node.text;
    return node;
}

std::optional<DetailsNode> ChangesOfPage(const ui::PropertySheet& sheet, const PCIData& page)
{
    const BusComparison* comparison = SheetComparison(sheet);
    const auto function =
        comparison != nullptr ? ComparedFunctionOfPage(sheet, sheet.GetPageIndex(&page)) : std::nullopt;
    if (!function)
        return std::nullopt;
    return ChangesNode(*comparison, *function);
}

void ShowChangesInOpenViews(ui::PropertySheet& sheet)
{
    for (DetailsView* view : OpenDetailsViews(sheet.widget())) {
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            ui::PropertyPage* page = sheet.GetPage(i);
            if (page == nullptr || !page->IsKindOf(&PCIData::runtimeClass))
                continue;
            const auto& device = static_cast<const PCIData&>(*page);
            if (view->isOf(device.m_record.busNumber, device.m_record.slotNumber)) {
                view->setChanges(ChangesOfPage(sheet, device));
                break;
            }
        }
    }
}

} // namespace browser
