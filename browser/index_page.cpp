// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/index_page.h"

#include "browser/copy_commands.h"
#include "browser/copy_text.h"
#include "browser/details_view.h"
#include "browser/device_fields.h"
#include "browser/device_page.h"
#include "browser/index_tree.h"

#include "ui/property_sheet.h"
#include "ui/resources.h"

#include <algorithm>

namespace {

constexpr int kGotoButton = 1042;
constexpr int kDetailsButton = 1043;
constexpr int kTree = 1040;

// The index rules' view of the page's tree view.
class TreeViewModel : public browser::IndexTreeModel {
public:
    explicit TreeViewModel(ui::TreeView& tree) : m_tree(tree) {}

    Item firstChild(Item parent) const override
    {
        return item(m_tree.GetChildItem(parent ? handle(parent) : ui::TVI_ROOT));
    }
    Item nextSibling(Item node) const override { return item(m_tree.GetNextSiblingItem(handle(node))); }
    Item parent(Item node) const override { return item(m_tree.GetParentItem(handle(node))); }
    std::string text(Item node) const override { return m_tree.GetItemText(handle(node)); }
    std::uint32_t data(Item node) const override
    {
        return static_cast<std::uint32_t>(m_tree.GetItemData(handle(node)));
    }
    Item append(std::string_view text, Item parent) override
    {
        return item(m_tree.InsertItem(text, parent ? handle(parent) : ui::TVI_ROOT, ui::TVI_LAST));
    }
    void setData(Item node, std::uint32_t data) override { m_tree.SetItemData(handle(node), data); }

    static Item item(ui::HTREEITEM handle) { return handle; }
    static ui::HTREEITEM handle(Item item) { return static_cast<ui::HTREEITEM>(const_cast<void*>(item)); }

private:
    ui::TreeView& m_tree;
};

// The selected node and everything below it, as text; nothing while no node is selected.
std::optional<std::string> selectedBranchText(ui::TreeView& tree)
{
    const ui::HTREEITEM selected = tree.GetSelectedItem();
    if (selected == nullptr)
        return std::nullopt;
    const TreeViewModel model(tree);
    return browser::CopiedBranch(model, TreeViewModel::item(selected));
}

} // namespace

const ui::RuntimeClass CIndex::runtimeClass{"CIndex", &ui::PropertyPage::runtimeClass};

CIndex::CIndex() : PropertyPage(131), m_title(ui::LoadString(116).value_or(std::string()))
{
    SetTitle(m_title.c_str());
    MapCommand(kGotoButton, ui::BN_CLICKED, &CIndex::OnGoto);
    MapCommand(kDetailsButton, ui::BN_CLICKED, &CIndex::OnDetails);
    MapNotify(kTree, ui::TVN_SELCHANGED, &CIndex::OnSelchangedTree);
}

CIndex::~CIndex() = default;

void CIndex::DoDataExchange(ui::DataExchange& dx)
{
    PropertyPage::DoDataExchange(dx);
    dx.Bind(kGotoButton, m_goto);
    dx.Bind(kDetailsButton, m_details);
    dx.Bind(kTree, m_tree);
}

ui::BOOL CIndex::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    // The tree's template text is no name; a screen reader announces it as the page's tab does.
    std::string name = m_title;
    name.erase(std::remove(name.begin(), name.end(), '&'), name.end());
    m_tree.SetAccessibleName(name);

    ui::PropertySheet* sheet = GetSheet();
    const int pages = sheet ? sheet->GetPageCount() : 0;
    for (int i = 0; i < pages; ++i) {
        ui::PropertyPage* page = sheet->GetPage(i);
        if (page == nullptr || !page->IsKindOf(&PCIData::runtimeClass))
            continue;
        const auto& device = static_cast<const PCIData&>(*page);
        const std::uint16_t vendorId = browser::VendorId(device.m_record);
        const browser::VendorNames names = browser::VendorNodeNames(vendorId);
        if (ui::HTREEITEM vendor = FindOrAddVendor(names.shortName, names.fullName, vendorId))
            AddDevice(vendor, device, i);
    }
    explainTreeSoon();
    // Ctrl+C in the tree copies the selected node with everything below it.
    browser::AddCopyCommands(*m_tree.widget(),
                             {{0, QKeySequence::Copy, [this] { return selectedBranchText(m_tree); }}});
    return ui::TRUE;
}

ui::HTREEITEM CIndex::FindOrAddVendor(const std::string& shortName, const std::string& fullName, std::uint16_t vendorId)
{
    TreeViewModel model(m_tree);
    return TreeViewModel::handle(browser::FindOrAddVendor(model, shortName, fullName, vendorId));
}

ui::HTREEITEM CIndex::AddDevice(ui::HTREEITEM vendor, const PCIData& page, int index)
{
    TreeViewModel model(m_tree);
    return TreeViewModel::handle(
        browser::AddDevice(model, TreeViewModel::item(vendor), page.m_record, static_cast<std::uint32_t>(index)));
}

void CIndex::OnGoto()
{
    TreeViewModel model(m_tree);
    const std::optional<std::uint32_t> page = browser::GotoTarget(model, TreeViewModel::item(m_tree.GetSelectedItem()));
    if (page && GetSheet() != nullptr)
        GetSheet()->SetActivePage(static_cast<int>(*page));
}

void CIndex::OnDetails()
{
    TreeViewModel model(m_tree);
    const std::optional<std::uint32_t> index =
        browser::GotoTarget(model, TreeViewModel::item(m_tree.GetSelectedItem()));
    ui::PropertySheet* sheet = GetSheet();
    ui::PropertyPage* page = index && sheet != nullptr ? sheet->GetPage(static_cast<int>(*index)) : nullptr;
    if (page != nullptr && page->IsKindOf(&PCIData::runtimeClass))
        browser::OpenDetails(static_cast<const PCIData&>(*page));
}

void CIndex::OnSelchangedTree(const ui::NotifyHeader&, ui::LRESULT* result)
{
    EnableGoto();
    if (result != nullptr)
        *result = 0;
}

void CIndex::EnableGoto()
{
    TreeViewModel model(m_tree);
    const bool device = browser::GotoTarget(model, TreeViewModel::item(m_tree.GetSelectedItem())).has_value();
    m_goto.EnableWindow(device ? ui::TRUE : ui::FALSE);
    m_details.EnableWindow(device ? ui::TRUE : ui::FALSE);
}
