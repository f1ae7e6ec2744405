// SPDX-License-Identifier: GPL-2.0-or-later
// The index page's explanations and today's labels, added to the tree once it stands.

#include "browser/index_page.h"

#include "browser/device_page.h"
#include "browser/index_explain.h"
#include "browser/system_id_names.h"

#include "ui/property_sheet.h"

#include <QTimer>

#include <vector>

namespace {

const PCIData* devicePage(ui::PropertySheet* sheet, ui::DWORD_PTR index)
{
    ui::PropertyPage* page = sheet != nullptr ? sheet->GetPage(static_cast<int>(index)) : nullptr;
    if (page == nullptr || index == 0 || !page->IsKindOf(&PCIData::runtimeClass))
        return nullptr;
    return static_cast<const PCIData*>(page);
}

} // namespace

void CIndex::explainTreeSoon()
{
    QWidget* treeWidget = m_tree.widget();
    if (treeWidget == nullptr)
        return;
    // The tree's widget ends the timer with it; the object check covers a page that let go of
    // its tree before the timer ran.
    const ui::TreeView* tree = &m_tree;
    QTimer::singleShot(0, treeWidget, [this, treeWidget, tree] {
        if (ui::Window::FromWidget(treeWidget) == tree)
            explainTree();
    });
}

void CIndex::explainTree()
{
    const browser::SystemIdNames* names = browser::SharedSystemIdNames();
    ui::PropertySheet* sheet = GetSheet();
    for (ui::HTREEITEM vendor = m_tree.GetRootItem(); vendor != nullptr; vendor = m_tree.GetNextSiblingItem(vendor)) {
        const ui::HTREEITEM identifier = m_tree.GetChildItem(vendor);
        const ui::HTREEITEM fullName = identifier ? m_tree.GetNextSiblingItem(identifier) : nullptr;
        std::vector<const cfgsnap::ScanRecord*> records;
        for (ui::HTREEITEM device = fullName ? m_tree.GetNextSiblingItem(fullName) : nullptr; device != nullptr;
             device = m_tree.GetNextSiblingItem(device)) {
            const PCIData* page = devicePage(sheet, m_tree.GetItemData(device));
            if (page == nullptr)
                continue;
            records.push_back(&page->m_record);
            if (const std::optional<std::string> label = browser::TodaysDeviceLabel(page->m_record, names))
                m_tree.SetItemText(device, *label);
            const browser::DeviceNodeExplanations texts = browser::ExplainDeviceNode(page->m_record, names);
            m_tree.SetItemExplanation(device, texts.node);
            std::size_t line = 0;
            for (ui::HTREEITEM detail = m_tree.GetChildItem(device); detail != nullptr && line < texts.details.size();
                 detail = m_tree.GetNextSiblingItem(detail))
                m_tree.SetItemExplanation(detail, texts.details[line++]);
        }
        const browser::VendorNodeExplanations texts = browser::ExplainVendorNode(records, names);
        m_tree.SetItemExplanation(vendor, texts.node);
        if (identifier != nullptr)
            m_tree.SetItemExplanation(identifier, texts.identifier);
        if (fullName != nullptr)
            m_tree.SetItemExplanation(fullName, texts.fullName);
    }
}
