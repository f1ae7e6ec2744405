// SPDX-License-Identifier: GPL-2.0-or-later
// The tree view on the index page's template: items by handle in insertion order, walking
// the tree, item data, the selection-change notification, and what a screen reader reads.

#include "modal_runner.h"

#include "ui/button.h"
#include "ui/property_sheet.h"
#include "ui/tree_view.h"

#include <QAccessible>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHeaderView>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

class IndexPage : public ui::PropertyPage {
public:
    IndexPage() : PropertyPage(131, 116) { MapNotify(1040, ui::TVN_SELCHANGED, &IndexPage::OnSelchanged); }

    ui::Button go;
    ui::TreeView tree;
    struct Change {
        ui::UINT action;
        ui::HTREEITEM from;
        ui::HTREEITEM to;
        ui::Window* sender;
    };
    std::vector<Change> changes;

protected:
    void DoDataExchange(ui::DataExchange& dx) override
    {
        PropertyPage::DoDataExchange(dx);
        dx.Bind(1042, go);
        dx.Bind(1040, tree);
    }

private:
    void OnSelchanged(const ui::NotifyHeader& header, ui::LRESULT* result)
    {
        const auto& notify = static_cast<const ui::TreeNotify&>(header);
        changes.push_back({notify.action, notify.itemOld, notify.itemNew, header.from});
        *result = 0;
    }
};

void withIndexPage(const std::function<void(IndexPage&)>& body)
{
    ui::PropertySheet sheet("Slotweave");
    IndexPage page;
    sheet.AddPage(&page);
    testing_ui::runModal(sheet, [&] {
        body(page);
        sheet.EndDialog(ui::IDOK);
    });
}

TEST(TreeView, ItemsStandInInsertionOrderAndAreWalkedByHandle)
{
    withIndexPage([](IndexPage& page) {
        ui::TreeView& tree = page.tree;
        const ui::HTREEITEM intel = tree.InsertItem("Intel", ui::TVI_ROOT, ui::TVI_LAST);
        const ui::HTREEITEM id = tree.InsertItem("0x8086", intel, ui::TVI_LAST);
        const ui::HTREEITEM name = tree.InsertItem("Intel Corporation", intel, ui::TVI_LAST);
        const ui::HTREEITEM device = tree.InsertItem("82557", intel, ui::TVI_LAST);
        const ui::HTREEITEM unknown = tree.InsertItem("Unknown");
        EXPECT_EQ(tree.SetItemData(device, 1), ui::TRUE);
        EXPECT_EQ(tree.GetCount(), 5u);

        EXPECT_EQ(tree.GetNextItem(ui::TVI_ROOT, ui::TVGN_CHILD), intel);
        EXPECT_EQ(tree.GetRootItem(), intel);
        EXPECT_EQ(tree.GetNextItem(intel, ui::TVGN_NEXT), unknown);
        EXPECT_EQ(tree.GetNextItem(unknown, ui::TVGN_NEXT), nullptr);
        EXPECT_EQ(tree.GetNextItem(intel, ui::TVGN_CHILD), id);
        EXPECT_EQ(tree.GetNextItem(id, ui::TVGN_NEXT), name);
        EXPECT_EQ(tree.GetNextItem(name, ui::TVGN_NEXT), device);
        EXPECT_EQ(tree.GetNextItem(device, ui::TVGN_PREVIOUS), name);
        EXPECT_EQ(tree.GetNextItem(device, ui::TVGN_PARENT), intel);
        EXPECT_EQ(tree.GetNextItem(intel, ui::TVGN_PARENT), nullptr);
        EXPECT_EQ(tree.GetNextItem(nullptr, ui::TVGN_CARET), nullptr); // nothing selected yet
        EXPECT_EQ(tree.GetItemText(name), "Intel Corporation");
        EXPECT_EQ(tree.GetItemData(device), 1u);
        EXPECT_EQ(tree.GetItemData(intel), 0u);

        // Inserting first or after a given sibling.
        const ui::HTREEITEM before = tree.InsertItem("first", ui::TVI_ROOT, ui::TVI_FIRST);
        const ui::HTREEITEM between = tree.InsertItem("between", ui::TVI_ROOT, intel);
        EXPECT_EQ(tree.GetRootItem(), before);
        EXPECT_EQ(tree.GetNextItem(intel, ui::TVGN_NEXT), between);

        // A handle that names nothing (any longer) is refused.
        EXPECT_EQ(tree.InsertItem("child", ui::TVI_ROOT, id), nullptr); // id is no root-level sibling
        EXPECT_EQ(tree.DeleteAllItems(), ui::TRUE);
        EXPECT_EQ(tree.GetItemText(intel), "");
        EXPECT_EQ(tree.GetNextItem(intel, ui::TVGN_CHILD), nullptr);
        EXPECT_EQ(tree.InsertItem("orphan", intel), nullptr);
        EXPECT_EQ(tree.GetCount(), 0u);
    });
}

TEST(TreeView, SelectionChangesNotifyTheParentWithOldAndNewItem)
{
    withIndexPage([](IndexPage& page) {
        ui::TreeView& tree = page.tree;
        const ui::HTREEITEM vendor = tree.InsertItem("Intel");
        const ui::HTREEITEM device = tree.InsertItem("82557", vendor);
        const ui::HTREEITEM other = tree.InsertItem("Unknown");
        tree.Expand(vendor, ui::TVE_EXPAND);

        tree.SelectItem(device);
        EXPECT_EQ(tree.GetSelectedItem(), device);
        auto* view = qobject_cast<QTreeView*>(tree.widget());
        const QRect otherRow = view->visualRect(view->model()->index(1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, otherRow.center());
        EXPECT_EQ(tree.GetSelectedItem(), other);

        ASSERT_EQ(page.changes.size(), 2u);
        EXPECT_EQ(page.changes[0].action, ui::TVC_UNKNOWN);
        EXPECT_EQ(page.changes[0].from, nullptr);
        EXPECT_EQ(page.changes[0].to, device);
        EXPECT_EQ(page.changes[0].sender, &tree);
        EXPECT_EQ(page.changes[1].action, ui::TVC_BYMOUSE);
        EXPECT_EQ(page.changes[1].from, device);
        EXPECT_EQ(page.changes[1].to, other);
    });
}

TEST(TreeView, WalksAlongSiblingsStayRightAsItemsComeAndGo)
{
    withIndexPage([](IndexPage& page) {
        ui::TreeView& tree = page.tree;
        const ui::HTREEITEM vendor = tree.InsertItem("Intel");
        std::vector<ui::HTREEITEM> devices;
        for (int i = 0; i < 50; ++i) {
            devices.push_back(tree.InsertItem("device " + std::to_string(i), vendor));
            tree.InsertItem("line a", devices.back());
            tree.InsertItem("line b", devices.back());
        }
        // Walks at two levels interleaved, as a pass over every node makes them.
        std::vector<ui::HTREEITEM> walked;
        for (ui::HTREEITEM device = tree.GetChildItem(vendor); device != nullptr;
             device = tree.GetNextSiblingItem(device)) {
            walked.push_back(device);
            int lines = 0;
            for (ui::HTREEITEM line = tree.GetChildItem(device); line != nullptr; line = tree.GetNextSiblingItem(line))
                ++lines;
            EXPECT_EQ(lines, 2);
        }
        EXPECT_EQ(walked, devices);
        EXPECT_EQ(tree.GetNextItem(devices[10], ui::TVGN_PREVIOUS), devices[9]);

        // An item put in front moves every position after it; the next step still finds the
        // item's true neighbour.
        const ui::HTREEITEM first = tree.InsertItem("first", vendor, ui::TVI_FIRST);
        EXPECT_EQ(tree.GetNextSiblingItem(devices[20]), devices[21]);
        EXPECT_EQ(tree.GetNextItem(devices[0], ui::TVGN_PREVIOUS), first);
        EXPECT_EQ(tree.GetNextSiblingItem(devices[49]), nullptr);

        // New items made after the old ones went are walked from their own positions.
        tree.DeleteAllItems();
        const ui::HTREEITEM a = tree.InsertItem("a");
        const ui::HTREEITEM b = tree.InsertItem("b");
        EXPECT_EQ(tree.GetNextSiblingItem(a), b);
        EXPECT_EQ(tree.GetNextSiblingItem(b), nullptr);
        EXPECT_EQ(tree.GetNextItem(b, ui::TVGN_PREVIOUS), a);

        // Texts and item data read back, and the view shows a new text.
        EXPECT_EQ(tree.GetItemData(b), 0U);
        EXPECT_TRUE(tree.SetItemData(b, 77));
        EXPECT_TRUE(tree.SetItemText(b, "renamed"));
        EXPECT_EQ(tree.GetItemData(b), 77U);
        EXPECT_EQ(tree.GetItemText(b), "renamed");
        auto* view = qobject_cast<QTreeView*>(tree.widget());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->model()->data(view->model()->index(1, 0)).toString(), QStringLiteral("renamed"));
    });
}

// What Qt shows: the texts of the rows in view, top to bottom, expanded rows' children included.
std::vector<std::string> rowsInView(QTreeView& view)
{
    std::vector<std::string> rows;
    int first = 0;
    while (first < view.model()->rowCount() && view.isRowHidden(first, QModelIndex()))
        ++first;
    for (QModelIndex item = view.model()->index(first, 0); item.isValid(); item = view.indexBelow(item))
        rows.push_back(item.data().toString().toStdString());
    return rows;
}

TEST(TreeView, SetVisibilityHidesWhatItIsToldAndCollapsedRowsCatchUpWhenExpanded)
{
    withIndexPage([](IndexPage& page) {
        ui::TreeView& tree = page.tree;
        auto* view = qobject_cast<QTreeView*>(tree.widget());
        ASSERT_NE(view, nullptr);
        ui::HTREEITEM a = tree.InsertItem("a");
        ui::HTREEITEM b = tree.InsertItem("b");
        std::vector<ui::HTREEITEM> children;
        for (int i = 1; i <= 4; ++i) {
            children.push_back(tree.InsertItem("b" + std::to_string(i), b));
            tree.SetItemData(children.back(), static_cast<ui::DWORD_PTR>(i));
            tree.InsertItem("line", children.back());
        }
        tree.Expand(children[1], ui::TVE_EXPAND);
        std::vector<ui::HTREEITEM> asked;
        // Odd data hidden, a left as it is, b's children asked about, theirs not.
        tree.SetVisibility([&](ui::HTREEITEM item, ui::DWORD_PTR data) {
            asked.push_back(item);
            if (item == a)
                return ui::ItemVisibility::Leave;
            if (item == b)
                return ui::ItemVisibility::ShowWithChildren;
            return data % 2 == 1 ? ui::ItemVisibility::Hide : ui::ItemVisibility::Show;
        });
        EXPECT_EQ(asked, (std::vector<ui::HTREEITEM>{a, b, children[0], children[1], children[2], children[3]}));
        EXPECT_TRUE(tree.IsItemHidden(children[0]));
        EXPECT_FALSE(tree.IsItemHidden(children[1]));
        EXPECT_TRUE(tree.IsItemHidden(children[2]));
        // b is collapsed: what is hidden below it shows once it opens.
        EXPECT_EQ(rowsInView(*view), (std::vector<std::string>{"a", "b"}));
        tree.Expand(b, ui::TVE_EXPAND);
        EXPECT_EQ(rowsInView(*view), (std::vector<std::string>{"a", "b", "b2", "line", "b4"}));
        // Open, a change shows at once; a hidden item keeps its place among its siblings.
        tree.SetItemHidden(children[0], false);
        tree.SetVisibility([&](ui::HTREEITEM item, ui::DWORD_PTR data) {
            if (item == a || item == b)
                return item == b ? ui::ItemVisibility::ShowWithChildren : ui::ItemVisibility::Hide;
            return data == 2 ? ui::ItemVisibility::Hide : ui::ItemVisibility::Show;
        });
        EXPECT_EQ(rowsInView(*view), (std::vector<std::string>{"b", "b1", "b3", "b4"}));
        EXPECT_EQ(tree.GetNextSiblingItem(children[0]), children[1]);
        EXPECT_EQ(tree.GetParentItem(children[1]), b);
    });
}

TEST(TreeView, HidingTheSelectedItemSelectsNothingAndTellsTheParent)
{
    withIndexPage([](IndexPage& page) {
        ui::TreeView& tree = page.tree;
        const ui::HTREEITEM vendor = tree.InsertItem("Intel");
        const ui::HTREEITEM device = tree.InsertItem("82557", vendor);
        const ui::HTREEITEM other = tree.InsertItem("82371", vendor);
        tree.Expand(vendor, ui::TVE_EXPAND);
        ASSERT_TRUE(tree.SelectItem(device));
        // Hiding another item leaves the selection alone.
        tree.SetItemHidden(other, true);
        EXPECT_EQ(tree.GetSelectedItem(), device);
        ASSERT_EQ(page.changes.size(), 1u);
        tree.SetItemHidden(device, true);
        EXPECT_EQ(tree.GetSelectedItem(), nullptr);
        ASSERT_EQ(page.changes.size(), 2u);
        EXPECT_EQ(page.changes[1].from, device);
        EXPECT_EQ(page.changes[1].to, nullptr);
        // Hidden, it cannot be selected; shown again, it can.
        EXPECT_FALSE(tree.SelectItem(device));
        tree.SetItemHidden(device, false);
        EXPECT_TRUE(tree.SelectItem(device));
        EXPECT_EQ(tree.GetSelectedItem(), device);
    });
}

TEST(TreeView, HandlesFromBeforeTheTreeWasEmptiedStayRefused)
{
    withIndexPage([](IndexPage& page) {
        ui::TreeView& tree = page.tree;
        const ui::HTREEITEM old = tree.InsertItem("old");
        ASSERT_NE(old, nullptr);
        tree.DeleteAllItems();
        // The new item takes the old one's place in the store, not its handle.
        const ui::HTREEITEM fresh = tree.InsertItem("new");
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, old);
        EXPECT_EQ(tree.GetItemText(old), "");
        EXPECT_EQ(tree.SetItemText(old, "stale"), ui::FALSE);
        EXPECT_EQ(tree.GetItemText(fresh), "new");
        // Renaming many at once passes the stale one over.
        tree.SetItemTexts({{old, "stale"}, {fresh, "renamed"}});
        EXPECT_EQ(tree.GetItemText(fresh), "renamed");
        auto* view = qobject_cast<QTreeView*>(tree.widget());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->model()->index(0, 0).data().toString(), QStringLiteral("renamed"));
    });
}

TEST(TreeView, AScreenReaderReadsTheItemsTexts)
{
    withIndexPage([](IndexPage& page) {
        const ui::HTREEITEM vendor = page.tree.InsertItem("Intel");
        page.tree.InsertItem("Bus:Device:Function 0:7:1", vendor);
        page.tree.Expand(vendor, ui::TVE_EXPAND);
        QCoreApplication::processEvents(); // the view lays out its items
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(page.tree.widget());
        ASSERT_NE(tree, nullptr);
        QStringList texts;
        for (int i = 0; i < tree->childCount(); ++i)
            texts << tree->child(i)->text(QAccessible::Name);
        EXPECT_TRUE(texts.contains(QStringLiteral("Intel")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Bus:Device:Function 0:7:1")));
        // The page's tab is read too.
        QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(page.GetSheet()->tabs()->tabBar());
        ASSERT_NE(tabs, nullptr);
        QStringList tabNames;
        for (int i = 0; i < tabs->childCount(); ++i)
            if (tabs->child(i)->role() == QAccessible::PageTab)
                tabNames << tabs->child(i)->text(QAccessible::Name);
        EXPECT_EQ(tabNames, QStringList{QStringLiteral("Index")});
    });
}

// The names a screen reader reads among the tree's rows in view.
QStringList accessibleNames(ui::TreeView& tree)
{
    QStringList names;
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(tree.widget());
    for (int i = 0; view != nullptr && i < view->childCount(); ++i)
        names << view->child(i)->text(QAccessible::Name);
    return names;
}

TEST(TreeView, ItemsWithTheTextCallbackAreAskedForTheirTextWheneverItIsWanted)
{
    withIndexPage([](IndexPage& page) {
        ui::TreeView& tree = page.tree;
        const ui::HTREEITEM vendor = tree.InsertItem("Intel");
        const ui::HTREEITEM device = tree.InsertItem(ui::LPSTR_TEXTCALLBACK, vendor);
        const ui::HTREEITEM line = tree.InsertItem(ui::LPSTR_TEXTCALLBACK, device);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(tree.GetItemText(device), ""); // no callback yet

        std::map<ui::HTREEITEM, std::string> labels{{device, "82557"}, {line, "Device ID 0x1229"}};
        std::vector<ui::HTREEITEM> asked;
        tree.SetItemTextCallback([&](ui::HTREEITEM item) {
            asked.push_back(item);
            return labels[item];
        });
        tree.Expand(vendor, ui::TVE_EXPAND);
        tree.Expand(device, ui::TVE_EXPAND);
        QCoreApplication::processEvents();
        EXPECT_EQ(tree.GetItemText(device), "82557");
        EXPECT_EQ(tree.GetItemText(line), "Device ID 0x1229");
        EXPECT_EQ(tree.GetItemText(vendor), "Intel");
        EXPECT_EQ(std::count(asked.begin(), asked.end(), vendor), 0) << "a kept text is not asked for";
        auto* view = qobject_cast<QTreeView*>(tree.widget());
        ASSERT_NE(view, nullptr);
        const QModelIndex deviceRow = view->model()->index(0, 0, view->model()->index(0, 0));
        EXPECT_EQ(deviceRow.data().toString(), QStringLiteral("82557"));
        EXPECT_TRUE(accessibleNames(tree).contains(QStringLiteral("Device ID 0x1229")));

        // The line drawn, and the view idle.
        const auto drawn = [&] {
            QElapsedTimer waited;
            waited.start();
            while (std::find(asked.begin(), asked.end(), line) == asked.end() && waited.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return std::find(asked.begin(), asked.end(), line) != asked.end();
        };
        ASSERT_TRUE(drawn());
        QTest::qWait(50);

        // A new answer is drawn and measured once the view is told, though no text was set.
        const std::string longer(120, 'W');
        labels[line] = longer;
        asked.clear();
        tree.RedrawItemTexts();
        EXPECT_TRUE(drawn()) << "the line was not drawn again";
        EXPECT_GE(view->header()->minimumSectionSize(), view->fontMetrics().horizontalAdvance(QString(120, 'W')));
        EXPECT_TRUE(accessibleNames(tree).contains(QString::fromStdString(longer)));

        // A text set on such an item is kept from then on.
        ASSERT_EQ(tree.SetItemText(device, "fixed"), ui::TRUE);
        labels[device] = "asked";
        EXPECT_EQ(tree.GetItemText(device), "fixed");
    });
}

} // namespace
