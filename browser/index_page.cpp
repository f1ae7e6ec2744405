// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/index_page.h"

#include "browser/bus_save.h"

#include "browser/copy_commands.h"
#include "browser/copy_text.h"
#include "browser/details_view.h"
#include "browser/device_fields.h"
#include "browser/device_page.h"
#include "browser/function_facts.h"
#include "browser/index_explain.h"
#include "browser/index_tree.h"
#include "browser/index_tree_connection.h"
#include "browser/page_growth.h"
#include "browser/system_id_names.h"
#include "browser/system_id_names_index.h"
#include "browser/virtual_function_source.h"

#include "ui/property_sheet.h"
#include "ui/resources.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace {

constexpr int kGotoButton = 1042;
constexpr int kDetailsButton = 1043;
constexpr int kTree = 1040;
constexpr int kFindField = 1046;
constexpr int kSaveAsButton = 1047;
constexpr int kByVendor = 1050;
constexpr int kByConnection = 1051;
constexpr int kCompareButton = 1052;
constexpr std::size_t kGroupNodesExpected = 64;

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
    MapCommand(kByVendor, ui::BN_CLICKED, &CIndex::OnArrange);
    MapCommand(kByConnection, ui::BN_CLICKED, &CIndex::OnArrange);
    MapCommand(kCompareButton, ui::BN_CLICKED, &CIndex::OnCompare);
}

CIndex::~CIndex() = default;

void CIndex::DoDataExchange(ui::DataExchange& dx)
{
    PropertyPage::DoDataExchange(dx);
    dx.Bind(kGotoButton, m_goto);
    dx.Bind(kDetailsButton, m_details);
    dx.Bind(kTree, m_tree);
    dx.Bind(kFindField, m_find);
    dx.Bind(kByVendor, m_byVendor);
    dx.Bind(kByConnection, m_byConnection);
    dx.Bind(kCompareButton, m_compare);
}

ui::BOOL CIndex::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    // The tree's template text is no name; a screen reader announces it as the page's tab does.
    std::string name = m_title;
    name.erase(std::remove(name.begin(), name.end(), '&'), name.end());
    m_tree.SetAccessibleName(name);

    browser::FollowIndexPageGrowth(*this);
    m_byVendor.SetCheck(ui::BST_CHECKED);
    labelTree();
    buildTree();
    explainTree();
    takeTodaysNamesSoon();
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
    ui::PropertySheet* sheet = GetSheet();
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

std::vector<std::pair<int, const PCIData*>> CIndex::devicePages() const
{
    std::vector<std::pair<int, const PCIData*>> pages;
    ui::PropertySheet* sheet = GetSheet();
    const int count = sheet ? sheet->GetPageCount() : 0;
    for (int i = 0; i < count; ++i) {
        ui::PropertyPage* page = sheet->GetPage(i);
        if (page != nullptr && page->IsKindOf(&PCIData::runtimeClass))
            pages.emplace_back(i, static_cast<const PCIData*>(page));
    }
    return pages;
}

void CIndex::OnArrange()
{
    const bool byConnection = m_byConnection.GetCheck() == ui::BST_CHECKED;
    if (byConnection == m_arrangedByConnection)
        return;
    // The function selected stays selected in the other arrangement.
    const ui::HTREEITEM selected = m_tree.GetSelectedItem();
    TreeViewModel model(m_tree);
    const std::optional<std::uint32_t> page =
        selected != nullptr ? browser::GotoTarget(model, TreeViewModel::item(selected)) : std::nullopt;
    m_arrangedByConnection = byConnection;
    buildTree();
    if (page && *page < m_nodeOfPage.size() && m_nodeOfPage[*page] >= 0)
        m_tree.SelectItem(m_nodes[static_cast<std::size_t>(m_nodeOfPage[*page])].item);
    EnableGoto();
}

void CIndex::buildTree()
{
    m_tree.DeleteAllItems();
    m_nodes.clear();
    m_groupNodes.clear();
    m_nodeOfPage.assign(GetSheet() != nullptr ? static_cast<std::size_t>(GetSheet()->GetPageCount()) : 0, -1);
    // A node per function, and a few for vendors or root buses: made room for at once, so that
    // a large bus never holds the list twice while it grows.
    m_nodes.reserve(m_nodeOfPage.size() + kGroupNodesExpected);
    QWidget* view = m_tree.widget();
    if (view != nullptr)
        view->setUpdatesEnabled(false);
    if (m_arrangedByConnection)
        buildByConnection();
    else
        buildByVendor();
    markComparison();
    if (!m_find.GetWindowText().empty())
        OnFindChanged();
    if (view != nullptr)
        view->setUpdatesEnabled(true);
}

int CIndex::addGroupNode(ui::HTREEITEM item, int parentNode)
{
    const auto known = m_groupNodes.find(item);
    if (known != m_groupNodes.end())
        return known->second;
    m_nodes.push_back(Node{item, parentNode, 0});
    const int node = static_cast<int>(m_nodes.size() - 1);
    m_groupNodes.emplace(item, node);
    return node;
}

ui::HTREEITEM CIndex::addFunctionNode(ui::HTREEITEM parent, const PCIData& page, int pageIndex, int parentNode)
{
    ui::HTREEITEM item = AddDevice(parent, page, pageIndex);
    if (item == nullptr)
        return nullptr;
    if (parentNode >= 0)
        m_nodes[static_cast<std::size_t>(parentNode)].hasFunctionsBelow = true;
    m_nodes.push_back(Node{item, parentNode, pageIndex});
    m_nodeOfPage[static_cast<std::size_t>(pageIndex)] = static_cast<int>(m_nodes.size() - 1);
    return item;
}

void CIndex::buildByVendor()
{
    // One pass over the functions: each vendor node is found by its name, not by walking the
    // vendors made so far, which a bus of many vendors would pay for with every function.
    std::unordered_map<std::string, ui::HTREEITEM> vendors;
    for (const auto& [index, page] : devicePages()) {
        const std::uint16_t vendorId = browser::VendorId(page->m_record);
        const browser::VendorNames names = browser::VendorNodeNames(vendorId);
        ui::HTREEITEM& vendor = vendors[names.shortName];
        if (vendor == nullptr)
            vendor = FindOrAddVendor(names.shortName, names.fullName, vendorId);
        if (vendor != nullptr)
            addFunctionNode(vendor, *page, index, addGroupNode(vendor, -1));
    }
}

void CIndex::buildByConnection()
{
    const std::vector<std::pair<int, const PCIData*>> pages = devicePages();
    std::vector<const cfgsnap::ScanRecord*> records;
    records.reserve(pages.size());
    for (const auto& entry : pages)
        records.push_back(&entry.second->m_record);
    const std::vector<browser::ConnectionPlace> places =
        browser::ConnectionPlaces(records, browser::FetchVirtualFunctions(records));

    // Each bridge's functions, and the root buses' in the order of their numbers, each in page
    // order; a parent's node is made before its children's.
    std::vector<std::vector<std::size_t>> below(pages.size());
    std::map<std::uint32_t, std::vector<std::size_t>> roots;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].physicalFunction)
            below[*places[i].physicalFunction].push_back(i);
        else if (places[i].bridge)
            below[*places[i].bridge].push_back(i);
        else
            roots[places[i].rootBus].push_back(i);
    }
    std::vector<std::pair<std::size_t, int>> pending; // function, parent node
    for (const auto& [bus, functions] : roots) {
        ui::HTREEITEM root = m_tree.InsertItem(browser::RootNodeText(bus), ui::TVI_ROOT, ui::TVI_LAST);
        if (root == nullptr)
            continue;
        const int rootNode = addGroupNode(root, -1);
        for (auto it = functions.rbegin(); it != functions.rend(); ++it)
            pending.emplace_back(*it, rootNode);
        while (!pending.empty()) {
            const auto [function, parentNode] = pending.back();
            pending.pop_back();
            const auto& [pageIndex, page] = pages[function];
            ui::HTREEITEM item =
                addFunctionNode(m_nodes[static_cast<std::size_t>(parentNode)].item, *page, pageIndex, parentNode);
            if (item == nullptr)
                continue;
            const int node = static_cast<int>(m_nodes.size() - 1);
            for (auto it = below[function].rbegin(); it != below[function].rend(); ++it)
                pending.emplace_back(*it, node);
        }
    }
}

void CIndex::OnFindChanged()
{
    const browser::FunctionQuery query(m_find.GetWindowText());
    ui::PropertySheet* sheet = GetSheet();
    const std::size_t pages = m_nodeOfPage.size();
    if (m_findFacts.empty() && !query.matchesAll()) {
        // The program's own index of the list when it has been read; libpci's reading else.
        const browser::SystemIdIndex* index = browser::SharedSystemIdIndex();
        const browser::SystemIdNames* names = index != nullptr ? nullptr : browser::SharedSystemIdNames();
        browser::NamesById known;
        m_findFacts.resize(pages);
        for (std::size_t i = 0; i < pages; ++i) {
            const auto* page =
                sheet != nullptr ? dynamic_cast<const PCIData*>(sheet->GetPage(static_cast<int>(i))) : nullptr;
            if (page != nullptr)
                m_findFacts[i] = browser::FactsOf(page->m_record, names, known, index);
        }
        gatherDriversSoon();
    }
    // A node stays in view when its function matches or one below it does.
    std::vector<char> kept(m_nodes.size(), 0);
    m_found.assign(pages, 0);
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const auto page = static_cast<std::size_t>(m_nodes[i].page);
        if (page == 0 || page >= pages || !(query.matchesAll() || query.matches(m_findFacts[page])))
            continue;
        m_found[page] = 1;
        for (int node = static_cast<int>(i); node >= 0 && kept[static_cast<std::size_t>(node)] == 0;
             node = m_nodes[static_cast<std::size_t>(node)].parent)
            kept[static_cast<std::size_t>(node)] = 1;
    }
    QWidget* view = m_tree.widget();
    const bool updating = view != nullptr && view->updatesEnabled();
    if (updating)
        view->setUpdatesEnabled(false);
    const auto shown = [&](int node) {
        if (kept[static_cast<std::size_t>(node)] == 0)
            return ui::ItemVisibility::Hide;
        return m_nodes[static_cast<std::size_t>(node)].hasFunctionsBelow ? ui::ItemVisibility::ShowWithChildren
                                                                         : ui::ItemVisibility::Show;
    };
    m_tree.SetVisibility([&](ui::HTREEITEM item, ui::DWORD_PTR data) {
        const auto page = static_cast<std::size_t>(data);
        if (page != 0)
            return page < pages && m_nodeOfPage[page] >= 0 ? shown(m_nodeOfPage[page]) : ui::ItemVisibility::Leave;
        // Vendor and root nodes; the lines below a node stay with it.
        const auto group = m_groupNodes.find(item);
        return group != m_groupNodes.end() ? shown(group->second) : ui::ItemVisibility::Leave;
    });
    if (updating)
        view->setUpdatesEnabled(true);
}

void CIndex::GotoFirstFound()
{
    // In the tree's order, as the user sees it: the first function the search matched, not a
    // bridge shown only for what is below it.
    std::vector<ui::HTREEITEM> pending{m_tree.GetRootItem()};
    while (!pending.empty()) {
        ui::HTREEITEM node = pending.back();
        pending.pop_back();
        if (node == nullptr)
            continue;
        pending.push_back(m_tree.GetNextSiblingItem(node));
        if (m_tree.IsItemHidden(node))
            continue;
        const auto page = static_cast<std::size_t>(m_tree.GetItemData(node));
        const bool found = m_found.empty() || (page < m_found.size() && m_found[page] != 0);
        if (page != 0 && found && GetSheet() != nullptr) {
            GetSheet()->SetActivePage(static_cast<int>(page));
            return;
        }
        pending.push_back(m_tree.GetChildItem(node));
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
    // The nodes browser::AddDevice makes, with their texts left to labelNode.
    if (vendor == nullptr)
        return nullptr;
    ui::HTREEITEM device = m_tree.InsertItem(ui::LPSTR_TEXTCALLBACK, vendor, ui::TVI_LAST);
    if (device == nullptr)
        return nullptr;
    m_tree.SetItemData(device, static_cast<ui::DWORD_PTR>(index));
    const std::size_t lines = browser::DeviceDetailCount(page.m_record);
    for (std::size_t line = 0; line < lines; ++line)
        m_tree.InsertItem(ui::LPSTR_TEXTCALLBACK, device, ui::TVI_LAST);
    return device;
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
