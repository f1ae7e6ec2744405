// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/index_page.h"

#include "browser/bus_save.h"

#include "browser/copy_commands.h"
#include "browser/copy_text.h"
#include "browser/details_view.h"
#include "browser/device_fields.h"
#include "browser/device_page.h"
#include "browser/function_facts.h"
#include "browser/index_tree.h"
#include "browser/system_id_names.h"

#include "ui/property_sheet.h"
#include "ui/resources.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace {

constexpr int kGotoButton = 1042;
constexpr int kDetailsButton = 1043;
constexpr int kTree = 1040;
constexpr int kFindField = 1046;
constexpr int kSaveAsButton = 1047;

// Enter and Escape in the Find field are the field's: Enter goes to the first function found
// (not to the default button), Escape empties the field (and only closes the sheet when it is
// empty already).
class FindFieldKeys : public QObject {
public:
    FindFieldKeys(QWidget* field, std::function<void()> enter, std::function<bool()> escape)
        : QObject(field), m_enter(std::move(enter)), m_escape(std::move(escape))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (event->type() == QEvent::KeyPress)
                m_enter();
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
        if (key->key() == Qt::Key_Escape && event->type() == QEvent::KeyPress && m_escape())
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_enter;
    std::function<bool()> m_escape;
};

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
    MapCommand(kFindField, ui::EN_CHANGE, &CIndex::OnFindChanged);
    MapCommand(kSaveAsButton, ui::BN_CLICKED, &CIndex::OnSaveAs);
}

CIndex::~CIndex() = default;

void CIndex::DoDataExchange(ui::DataExchange& dx)
{
    PropertyPage::DoDataExchange(dx);
    dx.Bind(kGotoButton, m_goto);
    dx.Bind(kDetailsButton, m_details);
    dx.Bind(kTree, m_tree);
    dx.Bind(kFindField, m_find);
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
        ui::HTREEITEM vendor = FindOrAddVendor(names.shortName, names.fullName, vendorId);
        ui::HTREEITEM node = vendor != nullptr ? AddDevice(vendor, device, i) : nullptr;
        if (node == nullptr)
            continue;
        const auto known = std::find(m_findVendors.begin(), m_findVendors.end(), vendor);
        const std::size_t vendorIndex = static_cast<std::size_t>(known - m_findVendors.begin());
        if (known == m_findVendors.end())
            m_findVendors.push_back(vendor);
        m_findEntries.push_back(FindEntry{vendor, node, vendorIndex});
    }
    explainTreeSoon();
    // Ctrl+C in the tree copies the selected node with everything below it.
    browser::AddCopyCommands(*m_tree.widget(),
                             {{0, QKeySequence::Copy, [this] { return selectedBranchText(m_tree); }}});
    new FindFieldKeys(
        m_find.widget(), [this] { GotoFirstFound(); },
        [this] {
            if (m_find.GetWindowText().empty())
                return false;
            m_find.SetWindowText("");
            return true;
        });
    // Ctrl+F anywhere in the sheet; the action goes with this page's tree.
    if (sheet != nullptr && sheet->widget() != nullptr) {
        auto* find = new QAction(m_tree.widget());
        find->setShortcut(QKeySequence::Find);
        find->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(find, &QAction::triggered, m_tree.widget(), [this] { StartFinding(); });
        sheet->widget()->addAction(find);
        // Ctrl+S anywhere in the sheet saves the bus, as the button does.
        auto* save = new QAction(m_tree.widget());
        save->setShortcut(QKeySequence::Save);
        save->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(save, &QAction::triggered, m_tree.widget(), [this] { OnSaveAs(); });
        sheet->widget()->addAction(save);
    }
    return ui::TRUE;
}

void CIndex::OnFindChanged()
{
    const browser::FunctionQuery query(m_find.GetWindowText());
    if (m_findFacts.empty() && !query.matchesAll()) {
        const browser::SystemIdNames* names = browser::SharedSystemIdNames();
        ui::PropertySheet* sheet = GetSheet();
        m_findFacts.reserve(m_findEntries.size());
        for (const FindEntry& entry : m_findEntries) {
            const auto index = static_cast<int>(m_tree.GetItemData(entry.device));
            const auto* page = sheet != nullptr ? dynamic_cast<const PCIData*>(sheet->GetPage(index)) : nullptr;
            m_findFacts.push_back(page != nullptr ? browser::FactsOf(page->m_record, names) : browser::FunctionFacts{});
        }
    }
    std::vector<bool> vendorShown(m_findVendors.size(), false);
    QWidget* view = m_tree.widget();
    view->setUpdatesEnabled(false);
    for (std::size_t i = 0; i < m_findEntries.size(); ++i) {
        const bool shown = query.matchesAll() || query.matches(m_findFacts[i]);
        m_tree.SetItemHidden(m_findEntries[i].device, !shown);
        if (shown)
            vendorShown[m_findEntries[i].vendorIndex] = true;
    }
    for (std::size_t i = 0; i < m_findVendors.size(); ++i)
        m_tree.SetItemHidden(m_findVendors[i], !vendorShown[i]);
    view->setUpdatesEnabled(true);
}

void CIndex::GotoFirstFound()
{
    // In the tree's order, as the user sees it.
    for (ui::HTREEITEM vendor = m_tree.GetRootItem(); vendor != nullptr; vendor = m_tree.GetNextSiblingItem(vendor)) {
        if (m_tree.IsItemHidden(vendor))
            continue;
        for (ui::HTREEITEM node = m_tree.GetChildItem(vendor); node != nullptr;
             node = m_tree.GetNextSiblingItem(node)) {
            const auto page = static_cast<int>(m_tree.GetItemData(node));
            if (page != 0 && !m_tree.IsItemHidden(node) && GetSheet() != nullptr) {
                GetSheet()->SetActivePage(page);
                return;
            }
        }
    }
}

void CIndex::StartFinding()
{
    if (ui::PropertySheet* sheet = GetSheet())
        sheet->SetActivePage(this);
    m_find.widget()->setFocus(Qt::ShortcutFocusReason);
    if (auto* field = qobject_cast<QLineEdit*>(m_find.widget()))
        field->selectAll();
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

void CIndex::OnSaveAs()
{
    if (GetSheet() != nullptr)
        browser::SaveBusAs(*GetSheet());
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
