// SPDX-License-Identifier: GPL-2.0-or-later
// The Details view on real widgets, in a real sheet: opened from a device page by its shortcut
// and its context menu and from the index page's Details button, one per function, beside the
// modal sheet and closed with it; what it shows and names for assistive technology, and what
// Ctrl+C, the context menu and "Copy all" put on the clipboard, all by keyboard.

#include "browser/details_access.h"
#include "browser/details_view.h"
#include "browser/device_page.h"
#include "browser/index_page.h"

#include "tests/browser/dialog_runner.h"
#include "tests/browser/machine_records.h"

#include "ui/property_sheet.h"
#include "ui/tree_view.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using browser::DetailsView;
using browser_test::recordFromDump;
using browser_test::runWhileUp;

constexpr int kDetailsButton = 1043;
constexpr int kGotoButton = 1042;
constexpr int kIndexTree = 1040;
constexpr int kDumpList = 1026;

class DetailsSheet {
public:
    DetailsSheet() : m_sheet("Slotweave")
    {
        m_sheet.AddPage(&m_index);
        for (const cfgsnap::ScanRecord& record :
             {recordFromDump(browser_test::kBalloon, 0, 0x01), recordFromDump(browser_test::kNetwork, 0, 0x03)}) {
            auto* page = new PCIData("page");
            page->m_record = record;
            m_sheet.AddPage(page);
        }
    }
    ~DetailsSheet() { ReleaseUnshownDevicePages(m_sheet); }

    void run(const std::function<void()>& whileUp) { runWhileUp(m_sheet, whileUp); }
    ui::PropertySheet& sheet() { return m_sheet; }
    CIndex& index() { return m_index; }
    std::vector<DetailsView*> views() { return browser::OpenDetailsViews(m_sheet.widget()); }

private:
    CIndex m_index;
    ui::PropertySheet m_sheet;
};

QTreeWidget* TreeOf(DetailsView* view)
{
    return view->findChild<QTreeWidget*>(DetailsView::kTreeName);
}

// Every item of the tree, depth first.
void Collect(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out)
{
    out.push_back(item);
    for (int i = 0; i < item->childCount(); ++i)
        Collect(item->child(i), out);
}

std::vector<QTreeWidgetItem*> Items(QTreeWidget* tree)
{
    std::vector<QTreeWidgetItem*> items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        Collect(tree->topLevelItem(i), items);
    return items;
}

// The open popup menu's items, with mnemonics.
QMenu* OpenMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

TEST(DetailsView, FromTheDevicePageByShortcutOncePerFunctionNamedAndCopiedByKeyboard)
{
    DetailsSheet fixture;
    QPointer<DetailsView> kept;
    fixture.run([&] {
        ASSERT_EQ(fixture.sheet().SetActivePage(1), ui::TRUE);
        QWidget* page = fixture.sheet().GetActivePage()->widget();
        ASSERT_NE(page, nullptr);
        // The shortcut works wherever the focus is on the page: here in its dump list.
        QApplication::setActiveWindow(page->window());
        QWidget* focus = fixture.sheet().GetActivePage()->GetDlgItem(kDumpList)->widget();
        ASSERT_NE(focus, nullptr);
        focus->setFocus();
        QTest::keySequence(focus, browser::DetailsShortcut());
        ASSERT_EQ(fixture.views().size(), 1u);
        QPointer<DetailsView> view = fixture.views().front();
        kept = view;
        EXPECT_TRUE(view->isVisible());
        EXPECT_FALSE(view->isModal());
        EXPECT_TRUE(view->isOf(0, 0x01));
        EXPECT_EQ(view->windowTitle().toStdString().rfind("Details of 0:1:0", 0), 0u);

        // The same function once more: the open view, not a second one.
        QApplication::setActiveWindow(page->window());
        focus->setFocus();
        QTest::keySequence(focus, browser::DetailsShortcut());
        EXPECT_EQ(fixture.views().size(), 1u);

        // Another page, with the focus on the sheet's tabs: that page's function. On the index
        // page the keys open nothing.
        ASSERT_EQ(fixture.sheet().SetActivePage(2), ui::TRUE);
        QApplication::setActiveWindow(page->window());
        fixture.sheet().tabs()->setFocus();
        QTest::keySequence(fixture.sheet().tabs(), browser::DetailsShortcut());
        ASSERT_EQ(fixture.views().size(), 2u);
        EXPECT_EQ(fixture.views()[0]->isOf(0, 0x03) || fixture.views()[1]->isOf(0, 0x03), true);
        ASSERT_EQ(fixture.sheet().SetActivePage(0), ui::TRUE);
        QApplication::setActiveWindow(page->window());
        QTest::keySequence(fixture.sheet().tabs(), browser::DetailsShortcut());
        EXPECT_EQ(fixture.views().size(), 2u);
        for (DetailsView* other : fixture.views()) {
            if (!other->isOf(0, 0x01))
                other->close();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(fixture.views().size(), 1u);

        QTreeWidget* tree = TreeOf(view);
        ASSERT_NE(tree, nullptr);
        std::vector<std::string> tops;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            tops.push_back(tree->topLevelItem(i)->text(0).toStdString());
        EXPECT_EQ(tops, (std::vector<std::string>{"Header (type 0, device)", "Capabilities", "System",
                                                  "Configuration space (256 bytes read)"}));
        for (QTreeWidgetItem* item : Items(tree))
            EXPECT_FALSE(item->data(0, Qt::AccessibleTextRole).toString().isEmpty()) << item->text(0).toStdString();
        EXPECT_FALSE(tree->accessibleName().isEmpty());
        // The balloon's list: five vendor-specific capabilities and MSI-X, each with its offset.
        const QTreeWidgetItem* caps = tree->topLevelItem(1);
        ASSERT_EQ(caps->childCount(), 6);
        EXPECT_TRUE(caps->child(0)->text(0).startsWith("[40] ")) << caps->child(0)->text(0).toStdString();
        EXPECT_TRUE(caps->child(5)->text(0).startsWith("[98] ")) << caps->child(5)->text(0).toStdString();
        const QTreeWidgetItem* space = tree->topLevelItem(3);
        ASSERT_EQ(space->childCount(), 16);
        EXPECT_EQ(space->child(0)->text(0).toStdString(), "000: f4 1a 45 10 06 04 10 00 01 00 ff ff 00 00 00 00");

        // By keyboard alone: down to the capabilities, open them, into the first, and copy it.
        view->activateWindow();
        tree->setFocus();
        ASSERT_EQ(tree->currentItem(), tree->topLevelItem(0));
        QTest::keyClick(tree, Qt::Key_Left); // collapse the header
        QTest::keyClick(tree, Qt::Key_Down);
        EXPECT_EQ(tree->currentItem(), caps);
        QTest::keyClick(tree, Qt::Key_Right);
        QTest::keyClick(tree, Qt::Key_Down);
        EXPECT_EQ(tree->currentItem(), caps->child(0));
        // Going deeper keeps the tree where it stands sideways.
        EXPECT_EQ(tree->horizontalScrollBar()->value(), 0);
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(tree, QKeySequence::Copy);
        const std::string copied = QGuiApplication::clipboard()->text().toStdString();
        EXPECT_EQ(copied, view->selectedText());
        EXPECT_EQ(copied.rfind(caps->child(0)->text(0).toStdString() + "\n", 0), 0u) << copied;

        // Copy all: the title, then every line one level deeper.
        auto* copyAll = view->findChild<QPushButton*>(DetailsView::kCopyAllName);
        ASSERT_NE(copyAll, nullptr);
        QTest::mouseClick(copyAll, Qt::LeftButton);
        const std::string all = QGuiApplication::clipboard()->text().toStdString();
        EXPECT_EQ(all, view->allText());
        EXPECT_EQ(all.rfind(view->windowTitle().toStdString() + "\n  Header (type 0, device)\n", 0), 0u)
            << all.substr(0, 200);
        EXPECT_NE(all.find("\n    000: f4 1a 45 10"), std::string::npos);

        // The context menu, from the keyboard: Copy and Copy all.
        QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
        QMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[0]->text(), "&Copy");
        EXPECT_EQ(menu->actions()[1]->text(), "Copy &all");
        QGuiApplication::clipboard()->clear();
        menu->actions()[0]->trigger();
        menu->close();
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), copied);
    });
    // The sheet took its view with it.
    QApplication::processEvents();
    EXPECT_TRUE(kept.isNull() || !kept->isVisible());
}

TEST(DetailsView, FromThePagesContextMenuBesideItsCopyCommand)
{
    DetailsSheet fixture;
    fixture.run([&] {
        ASSERT_EQ(fixture.sheet().SetActivePage(2), ui::TRUE);
        QWidget* page = fixture.sheet().GetActivePage()->widget();
        ASSERT_NE(page, nullptr);
        emit page->customContextMenuRequested(QPoint(1, 1));
        QMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        QAction* details = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(QString::fromUtf8(browser::kDetailsMenuText)))
                details = action;
        }
        ASSERT_NE(details, nullptr);
        // The item shows the sheet's shortcut; the page's copy command stays beside it.
        EXPECT_TRUE(details->text().endsWith(browser::DetailsShortcut().toString(QKeySequence::NativeText)));
        EXPECT_GE(menu->actions().size(), 2);
        details->trigger();
        menu->close();
        ASSERT_EQ(fixture.views().size(), 1u);
        EXPECT_TRUE(fixture.views().front()->isOf(0, 0x03));
    });
}

TEST(DetailsView, FromTheIndexPageEnabledAsGotoIsWithGotoStillTheDefault)
{
    DetailsSheet fixture;
    fixture.run([&] {
        auto& tree = *dynamic_cast<ui::TreeView*>(fixture.index().GetDlgItem(kIndexTree));
        ui::Window& details = *fixture.index().GetDlgItem(kDetailsButton);
        ui::Window& gotoButton = *fixture.index().GetDlgItem(kGotoButton);
        auto* detailsWidget = qobject_cast<QPushButton*>(details.widget());
        auto* gotoWidget = qobject_cast<QPushButton*>(gotoButton.widget());
        ASSERT_NE(detailsWidget, nullptr);
        ASSERT_NE(gotoWidget, nullptr);
        EXPECT_EQ(detailsWidget->text(), "&Details");
        // Below Goto, in the template's free space, as wide as it.
        EXPECT_EQ(detailsWidget->x(), gotoWidget->x());
        EXPECT_EQ(detailsWidget->width(), gotoWidget->width());
        EXPECT_GT(detailsWidget->y(), gotoWidget->y() + gotoWidget->height());
        EXPECT_TRUE(gotoWidget->isDefault());
        EXPECT_FALSE(detailsWidget->isDefault());

        const ui::HTREEITEM vendor = tree.GetRootItem();
        ASSERT_EQ(tree.SelectItem(vendor), ui::TRUE);
        EXPECT_EQ(details.IsWindowEnabled(), ui::FALSE);
        EXPECT_EQ(details.IsWindowEnabled(), gotoButton.IsWindowEnabled());
        fixture.index().SendMessage(ui::WM_COMMAND, static_cast<ui::WPARAM>(kDetailsButton));
        EXPECT_TRUE(fixture.views().empty());

        // The first device of the vendor: its id and name lines come first.
        const ui::HTREEITEM device = tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetChildItem(vendor)));
        ASSERT_EQ(tree.SelectItem(device), ui::TRUE);
        EXPECT_EQ(details.IsWindowEnabled(), ui::TRUE);
        EXPECT_EQ(details.IsWindowEnabled(), gotoButton.IsWindowEnabled());
        QTest::mouseClick(detailsWidget, Qt::LeftButton);
        ASSERT_EQ(fixture.views().size(), 1u);
        EXPECT_TRUE(fixture.views().front()->isOf(0, 0x01));
        // The index stays where it was: Details is no Goto.
        EXPECT_EQ(fixture.sheet().GetActiveIndex(), 0);

        // Enter in the tree is still Goto.
        fixture.index().widget()->activateWindow();
        tree.SetFocus();
        QTest::keyClick(tree.widget(), Qt::Key_Return);
        EXPECT_EQ(fixture.sheet().GetActiveIndex(), 1);
    });
}

// The sheet's window has other dialogs beside its Details views (a file dialog, a message box):
// only the views are views.
TEST(DetailsView, OnlyTheSheetsDetailsViewsAreTakenForOpenViews)
{
    QWidget window;
    auto* other = new QDialog(&window);
    other->setObjectName(QStringLiteral("otherDialog"));
    EXPECT_TRUE(browser::OpenDetailsViews(&window).empty());
}

} // namespace
