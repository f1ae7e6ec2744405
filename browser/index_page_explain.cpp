// SPDX-License-Identifier: GPL-2.0-or-later
// The index page's explanations and today's labels. Explanations are worked out only for the
// node asked about, so a tree of thousands of functions keeps no text per node.

#include "browser/index_page.h"

#include "browser/details_source.h"
#include "browser/device_page.h"
#include "browser/index_explain.h"
#include "browser/index_system.h"
#include "browser/system_id_names.h"

#include "ui/property_sheet.h"

#include <QTimer>

#include <vector>

namespace {

const PCIData* devicePage(ui::PropertySheet* sheet, ui::DWORD_PTR index)
{
    ui::PropertyPage* page = sheet != nullptr && index != 0 ? sheet->GetPage(static_cast<int>(index)) : nullptr;
    if (page == nullptr || !page->IsKindOf(&PCIData::runtimeClass))
        return nullptr;
    return static_cast<const PCIData*>(page);
}

} // namespace

void CIndex::explainTreeSoon()
{
    m_tree.SetItemExplainer([this](ui::HTREEITEM node) { return explainNode(node); });
    QWidget* treeWidget = m_tree.widget();
    if (treeWidget == nullptr)
        return;
    // The tree's widget ends the timer with it; the object check covers a page that let go of
    // its tree before the timer ran.
    const ui::TreeView* tree = &m_tree;
    QTimer::singleShot(0, treeWidget, [this, treeWidget, tree] {
        if (ui::Window::FromWidget(treeWidget) == tree)
            relabelUnlistedDevices();
    });
}

void CIndex::relabelUnlistedDevices()
{
    const browser::SystemIdNames* names = browser::SharedSystemIdNames();
    // Arranged by connection, the nodes were made with today's labels.
    if (names == nullptr || m_arrangedByConnection)
        return;
    ui::PropertySheet* sheet = GetSheet();
    for (ui::HTREEITEM vendor = m_tree.GetRootItem(); vendor != nullptr; vendor = m_tree.GetNextSiblingItem(vendor)) {
        for (ui::HTREEITEM device = m_tree.GetChildItem(vendor); device != nullptr;
             device = m_tree.GetNextSiblingItem(device)) {
            if (const PCIData* page = devicePage(sheet, m_tree.GetItemData(device))) {
                if (const std::optional<std::string> label = browser::TodaysDeviceLabel(page->m_record, names))
                    m_tree.SetItemText(device, *label);
            }
        }
    }
}

std::string CIndex::explainNode(ui::HTREEITEM node) const
{
    const browser::SystemIdNames* names = browser::SharedSystemIdNames();
    ui::PropertySheet* sheet = GetSheet();
    const auto position = [this](ui::HTREEITEM parent, ui::HTREEITEM child) {
        int index = 0;
        for (ui::HTREEITEM sibling = m_tree.GetChildItem(parent); sibling != nullptr && sibling != child;
             sibling = m_tree.GetNextSiblingItem(sibling))
            ++index;
        return index;
    };

    const ui::HTREEITEM parent = m_tree.GetParentItem(node);
    if (m_arrangedByConnection) {
        // A function's node, one of its detail lines, or a root node, which needs no words.
        if (const PCIData* page = devicePage(sheet, m_tree.GetItemData(node)))
            return browser::ExplainDeviceNode(page->m_record, names).node;
        const PCIData* page = parent != nullptr ? devicePage(sheet, m_tree.GetItemData(parent)) : nullptr;
        if (page == nullptr)
            return {};
        const browser::DeviceNodeExplanations texts = browser::ExplainDeviceNode(page->m_record, names);
        const auto line = static_cast<std::size_t>(position(parent, node));
        return line < texts.details.size() ? texts.details[line] : std::string();
    }
    const ui::HTREEITEM grandParent = parent != nullptr ? m_tree.GetParentItem(parent) : nullptr;
    if (grandParent != nullptr) {
        // A detail line of a device.
        const PCIData* page = devicePage(sheet, m_tree.GetItemData(parent));
        if (page == nullptr)
            return {};
        const browser::DeviceNodeExplanations texts = browser::ExplainDeviceNode(page->m_record, names);
        const auto line = static_cast<std::size_t>(position(parent, node));
        return line < texts.details.size() ? texts.details[line] : std::string();
    }
    if (parent != nullptr) {
        if (const PCIData* page = devicePage(sheet, m_tree.GetItemData(node))) {
            // The driver is asked for when the node is asked about, never for the whole tree.
            const std::optional<cfgsnap::FunctionFacts> facts = browser::FetchFunctionFacts(page->m_record);
            const std::vector<std::uint8_t> bytes = browser::RecordBytes(page->m_record, page->m_recordBytes);
            return browser::ExplainDeviceNode(page->m_record, names).node + "\n" +
                   browser::SystemTooltipLines(bytes, facts ? &*facts : nullptr);
        }
    }
    // A vendor node or one of its two lines: they speak of the functions filed under it.
    const ui::HTREEITEM vendor = parent != nullptr ? parent : node;
    std::vector<const cfgsnap::ScanRecord*> records;
    for (ui::HTREEITEM device = m_tree.GetChildItem(vendor); device != nullptr;
         device = m_tree.GetNextSiblingItem(device)) {
        if (const PCIData* page = devicePage(sheet, m_tree.GetItemData(device)))
            records.push_back(&page->m_record);
    }
    const browser::VendorNodeExplanations texts = browser::ExplainVendorNode(records, names);
    if (parent == nullptr)
        return texts.node;
    return position(vendor, node) == 0 ? texts.identifier : texts.fullName;
}
