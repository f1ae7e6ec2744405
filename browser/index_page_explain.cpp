// SPDX-License-Identifier: GPL-2.0-or-later
// The index page's labels and explanations. Both are worked out only for the node asked about,
// so a tree of thousands of functions keeps no text per node.

#include "browser/index_page.h"

#include "browser/details_source.h"
#include "browser/device_fields.h"
#include "browser/device_page.h"
#include "browser/index_explain.h"
#include "browser/index_system.h"
#include "browser/index_tree.h"
#include "browser/system_id_names.h"
#include "browser/system_id_names_index.h"

#include "ui/property_sheet.h"

#include <QTimer>

#include <chrono>
#include <vector>

namespace {

// How often a pass waiting for the list's index looks again.
constexpr std::chrono::milliseconds kIndexPoll{2};

const PCIData* devicePage(ui::PropertySheet* sheet, ui::DWORD_PTR index)
{
    ui::PropertyPage* page = sheet != nullptr && index != 0 ? sheet->GetPage(static_cast<int>(index)) : nullptr;
    if (page == nullptr || !page->IsKindOf(&PCIData::runtimeClass))
        return nullptr;
    return static_cast<const PCIData*>(page);
}

} // namespace

void CIndex::explainTree()
{
    m_tree.SetItemExplainer([this](ui::HTREEITEM node) { return explainNode(node); });
}

void CIndex::labelTree()
{
    m_tree.SetItemTextCallback([this](ui::HTREEITEM node) { return labelNode(node); });
}

std::string CIndex::labelNode(ui::HTREEITEM node)
{
    ui::PropertySheet* sheet = GetSheet();
    const ui::DWORD_PTR data = m_tree.GetItemData(node);
    if (const PCIData* page = devicePage(sheet, data)) {
        const std::optional<std::string>* todays = m_todaysNames ? &todaysLabel(page->m_record) : nullptr;
        const int index = static_cast<int>(data);
        if (todays != nullptr && todays->has_value())
            return comparedLabel(index, **todays);
        return comparedLabel(index, browser::DeviceTexts(page->m_record).label);
    }
    // A detail line, at its place among the lines the device's node begins with.
    const ui::HTREEITEM parent = m_tree.GetParentItem(node);
    const PCIData* page = parent != nullptr ? devicePage(sheet, m_tree.GetItemData(parent)) : nullptr;
    if (page == nullptr)
        return {};
    std::size_t line = 0;
    for (ui::HTREEITEM sibling = m_tree.GetChildItem(parent); sibling != nullptr && sibling != node;
         sibling = m_tree.GetNextSiblingItem(sibling))
        ++line;
    browser::DeviceNodeTexts texts = browser::DeviceTexts(page->m_record);
    return line < texts.details.size() ? std::move(texts.details[line]) : std::string();
}

void CIndex::takeTodaysNamesSoon(bool afterIndexRead)
{
    QWidget* treeWidget = m_tree.widget();
    if (treeWidget == nullptr || m_todaysNames || (m_awaitingTodaysNames && !afterIndexRead))
        return;
    m_awaitingTodaysNames = true;
    // The tree's widget ends the timer with it; the object check covers a page that let go of
    // its tree before the timer ran.
    const ui::TreeView* tree = &m_tree;
    QTimer::singleShot(afterIndexRead ? kIndexPoll : std::chrono::milliseconds(0), treeWidget,
                       [this, treeWidget, tree] {
                           m_awaitingTodaysNames = false;
                           if (ui::Window::FromWidget(treeWidget) == tree)
                               takeTodaysNames();
                       });
}

const std::optional<std::string>& CIndex::todaysLabel(const cfgsnap::ScanRecord& record)
{
    const std::uint32_t pair = std::uint32_t{browser::VendorId(record)} << 16 | browser::DeviceId(record);
    const auto known = m_todaysLabels.find(pair);
    if (known != m_todaysLabels.end())
        return known->second;
    // The program's own index of the list, or libpci's reading of it where the index cannot
    // be made (a compressed list).
    std::optional<std::string> label;
    if (const browser::SystemIdIndex* index = browser::SharedSystemIdIndex())
        label = browser::TodaysDeviceLabelOf(record, index);
    else
        label = browser::TodaysDeviceLabel(record, browser::SharedSystemIdNames());
    return m_todaysLabels.emplace(pair, std::move(label)).first->second;
}

void CIndex::takeTodaysNames()
{
    // A long list is still being read on its own thread: come back shortly.
    if (browser::SharedSystemIdIndex() == nullptr && !browser::SystemIdIndexFailed()) {
        takeTodaysNamesSoon(true);
        return;
    }
    // Where the index cannot be made, libpci reads the list here, not while a label is drawn.
    if (browser::SharedSystemIdIndex() == nullptr && browser::SharedSystemIdNames() == nullptr)
        return;
    m_todaysNames = true;
    m_tree.RedrawItemTexts();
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

    if (const std::optional<std::string> removed = removedExplanation(node))
        return *removed;
    const ui::HTREEITEM parent = m_tree.GetParentItem(node);
    const auto withMark = [this](std::string text, ui::DWORD_PTR page) {
        const std::string line = comparisonLine(static_cast<int>(page));
        return line.empty() ? text : text + "\n" + line;
    };
    if (m_arrangedByConnection) {
        // A function's node, one of its detail lines, or a root node, which needs no words.
        if (const PCIData* page = devicePage(sheet, m_tree.GetItemData(node)))
            return withMark(browser::ExplainDeviceNode(page->m_record, names).node, m_tree.GetItemData(node));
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
            return withMark(browser::ExplainDeviceNode(page->m_record, names).node + "\n" +
                                browser::SystemTooltipLines(bytes, facts ? &*facts : nullptr),
                            m_tree.GetItemData(node));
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
