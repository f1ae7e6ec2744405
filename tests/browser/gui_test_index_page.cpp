// SPDX-License-Identifier: GPL-2.0-or-later
// The index page on real widgets, in a real sheet with device pages: the tree built from the
// pages by vendor, Goto from every kind of node and the button's state, and what a screen
// reader reads.

#include "browser/index_page.h"

#include "browser/device_page.h"

#include "tests/browser/dialog_runner.h"
#include "tests/browser/test_device_fields_records.h"

#include "ui/detail/announce.h"
#include "ui/property_sheet.h"
#include "ui/tree_view.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using browser_test::makeRecord;
using browser_test::runWhileUp;

// An index page and one device page per record, in that order, in a sheet that opens on the
// index. The pages that were never shown are released when the sheet has run.
class IndexSheet {
public:
    explicit IndexSheet(const std::vector<cfgsnap::ScanRecord>& records) : m_sheet("Slotweave")
    {
        m_sheet.AddPage(&m_index);
        for (const cfgsnap::ScanRecord& record : records) {
            auto* page = new PCIData("page");
            page->m_record = record;
            m_sheet.AddPage(page);
        }
    }
    ~IndexSheet() { ReleaseUnshownDevicePages(m_sheet); }

    void run(const std::function<void()>& whileUp) { runWhileUp(m_sheet, whileUp); }

    ui::PropertySheet& sheet() { return m_sheet; }
    CIndex& index() { return m_index; }
    ui::TreeView& tree() { return *dynamic_cast<ui::TreeView*>(m_index.GetDlgItem(1040)); }
    ui::Window& gotoButton() { return *m_index.GetDlgItem(1042); }

private:
    CIndex m_index;
    ui::PropertySheet m_sheet;
};

// The tree as indented lines, "text [data]" where the data is not 0.
void describe(ui::TreeView& tree, ui::HTREEITEM parent, int depth, std::vector<std::string>& out)
{
    for (ui::HTREEITEM item = tree.GetChildItem(parent); item != nullptr; item = tree.GetNextSiblingItem(item)) {
        std::string line(static_cast<std::size_t>(depth) * 2, ' ');
        line += tree.GetItemText(item);
        if (tree.GetItemData(item) != 0)
            line += " [" + std::to_string(tree.GetItemData(item)) + "]";
        out.push_back(line);
        describe(tree, item, depth + 1, out);
    }
}

std::vector<std::string> treeLines(ui::TreeView& tree)
{
    std::vector<std::string> lines;
    describe(tree, ui::TVI_ROOT, 0, lines);
    return lines;
}

TEST(IndexPage, BuildsTheTreeFromTheDevicePagesByVendorInPageOrder)
{
    IndexSheet fixture({makeRecord(0x8086, 0x1229, 0, 0x3A), makeRecord(0xBEEF, 0x0001, 0, 0x09),
                        makeRecord(0x8086, 0x7000, 0, 0x0A), makeRecord(0x0001, 0x0002, 1, 0x00),
                        makeRecord(0x1023, 0x9750, 2, 0x00)});
    // A page that is neither the index nor a device page is passed over.
    ui::PropertyPage other(131);
    fixture.sheet().AddPage(&other);
    auto* last = new PCIData("last");
    last->m_record = makeRecord(0x0E11, 0x0001);
    fixture.sheet().AddPage(last);

    fixture.run([&] {
        EXPECT_EQ(fixture.sheet().tabs()->tabText(0), QStringLiteral("&Index"));
        EXPECT_EQ(fixture.sheet().GetActiveIndex(), 0);
        const std::vector<std::string> expected = {
            "Intel",
            "  0x8086",
            "  Intel Corporation",
            "  Fast Ethernet LAN Controller [1]",
            "    Bus:Device:Function 0:26:1",
            "    Device ID 0x1229",
            "    Chip: 82557",
            "  PIIX3 ISA Bridge (Triton II) [3]",
            "    Bus:Device:Function 0:10:0",
            "    Device ID 0x7000",
            "    Chip: 82371SB",
            "Unknown",
            "  0xbeef",
            "  ",
            "  0001 [2]",
            "    Bus:Device:Function 0:9:0",
            "    Device ID 0x0001",
            "  0002 [4]",
            "    Bus:Device:Function 1:0:0",
            "    Device ID 0x0002",
            "Trident",
            "  0x1023",
            "  Trident Microsystems",
            "  9750 [5]",
            "    Bus:Device:Function 2:0:0",
            "    Device ID 0x9750",
            "Compaq",
            "  0x0e11",
            "  Compaq",
            "  EISA Bridge [7]",
            "    Bus:Device:Function 0:0:0",
            "    Device ID 0x0001",
        };
        EXPECT_EQ(treeLines(fixture.tree()), expected);
        // Nothing is expanded or selected.
        auto* view = qobject_cast<QTreeView*>(fixture.tree().widget());
        ASSERT_NE(view, nullptr);
        for (int i = 0; i < view->model()->rowCount(); ++i)
            EXPECT_FALSE(view->isExpanded(view->model()->index(i, 0))) << i;
        EXPECT_EQ(fixture.tree().GetSelectedItem(), nullptr);
    });
}

TEST(IndexPage, GotoFromEveryKindOfNode)
{
    IndexSheet fixture({makeRecord(0x8086, 0x1229), makeRecord(0xBEEF, 0x0001), makeRecord(0x8086, 0x7000)});
    fixture.run([&] {
        ui::TreeView& tree = fixture.tree();
        ui::PropertySheet& sheet = fixture.sheet();
        ui::Window& button = fixture.gotoButton();

        // Nothing selected: the button is as the template has it, and Goto does nothing.
        EXPECT_EQ(button.IsWindowEnabled(), ui::TRUE);
        QTest::mouseClick(button.widget(), Qt::LeftButton);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);

        const ui::HTREEITEM intel = tree.GetRootItem();
        const ui::HTREEITEM unknown = tree.GetNextSiblingItem(intel);
        ASSERT_NE(unknown, nullptr);
        const ui::HTREEITEM intelId = tree.GetChildItem(intel);
        const ui::HTREEITEM intelName = tree.GetNextSiblingItem(intelId);
        const ui::HTREEITEM nic = tree.GetNextSiblingItem(intelName);
        const ui::HTREEITEM bridge = tree.GetNextSiblingItem(nic);
        const ui::HTREEITEM nicBus = tree.GetChildItem(nic);
        const ui::HTREEITEM nicId = tree.GetNextSiblingItem(nicBus);
        const ui::HTREEITEM nicChip = tree.GetNextSiblingItem(nicId);
        const ui::HTREEITEM unknownDevice =
            tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetChildItem(unknown)));
        const ui::HTREEITEM unknownBus = tree.GetChildItem(unknownDevice);
        ASSERT_NE(nicChip, nullptr);
        ASSERT_NE(bridge, nullptr);
        ASSERT_NE(unknownBus, nullptr);

        struct Case {
            const char* what;
            ui::HTREEITEM selected;
            int page; // -1: Goto stays disabled and does nothing
        };
        const Case cases[] = {
            {"vendor", intel, -1},
            {"vendor identifier", intelId, -1},
            {"vendor full name", intelName, -1},
            {"unknown vendor", unknown, -1},
            {"device", nic, 1},
            {"bus line", nicBus, 1},
            {"device identifier line", nicId, 1},
            {"chip line", nicChip, 1},
            {"second device of the vendor", bridge, 3},
            {"device of the unknown vendor", unknownDevice, 2},
            {"its bus line", unknownBus, 2},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_EQ(sheet.SetActivePage(0), ui::TRUE);
            ASSERT_EQ(tree.SelectItem(c.selected), ui::TRUE);
            EXPECT_EQ(button.IsWindowEnabled(), c.page > 0 ? ui::TRUE : ui::FALSE);
            // A disabled button takes no click; the page's own handler must not go anywhere either.
            QTest::mouseClick(button.widget(), Qt::LeftButton);
            fixture.index().SendMessage(ui::WM_COMMAND, static_cast<ui::WPARAM>(1042));
            EXPECT_EQ(sheet.GetActiveIndex(), c.page > 0 ? c.page : 0);
        }

        // The user moves the selection with the keyboard; Enter is the default Goto.
        ASSERT_EQ(sheet.SetActivePage(0), ui::TRUE);
        tree.SelectItem(intel);
        tree.Expand(intel, ui::TVE_EXPAND);
        tree.widget()->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(tree.widget(), Qt::Key_Down);
        EXPECT_EQ(tree.GetSelectedItem(), nic);
        EXPECT_EQ(button.IsWindowEnabled(), ui::TRUE);
        QTest::keyClick(tree.widget(), Qt::Key_Up);
        EXPECT_EQ(button.IsWindowEnabled(), ui::FALSE);
        QTest::keyClick(tree.widget(), Qt::Key_Down);
        QTest::mouseClick(button.widget(), Qt::LeftButton);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
    });
}

TEST(IndexPage, TheFocusEnteringTheTreeSelectsNothingAndTheFirstArrowKeySelects)
{
    IndexSheet fixture({makeRecord(0x8086, 0x1229), makeRecord(0xBEEF, 0x0001)});
    fixture.run([&] {
        ui::TreeView& tree = fixture.tree();
        ui::Window& button = fixture.gotoButton();
        QWidget* view = tree.widget();
        QApplication::setActiveWindow(fixture.sheet().widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.sheet().widget()));
        // The sheet opens with the focus in the tree, the page's first control.
        ASSERT_TRUE(view->hasFocus());
        EXPECT_EQ(tree.GetSelectedItem(), nullptr);
        EXPECT_EQ(button.IsWindowEnabled(), ui::TRUE);

        // Leaving and coming back with the keyboard selects nothing either.
        QTest::keyClick(view, Qt::Key_Tab);
        ASSERT_FALSE(view->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        ASSERT_TRUE(view->hasFocus());
        EXPECT_EQ(tree.GetSelectedItem(), nullptr);
        EXPECT_EQ(button.IsWindowEnabled(), ui::TRUE);

        // The first arrow key selects the first vendor, whose node goes nowhere.
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(tree.GetSelectedItem(), tree.GetRootItem());
        EXPECT_EQ(button.IsWindowEnabled(), ui::FALSE);
    });
}

TEST(IndexPage, AScreenReaderReadsTheTreeAndTheTabs)
{
    IndexSheet fixture({makeRecord(0x8086, 0x1229, 0, 0x27)});
    fixture.run([&] {
        ui::TreeView& tree = fixture.tree();
        const ui::HTREEITEM intel = tree.GetRootItem();
        tree.Expand(intel, ui::TVE_EXPAND);
        tree.Expand(tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetChildItem(intel))), ui::TVE_EXPAND);
        QCoreApplication::processEvents(); // the view lays out its items
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tree.widget());
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Index"));
        QStringList texts;
        for (int i = 0; i < face->childCount(); ++i)
            texts << face->child(i)->text(QAccessible::Name);
        for (const char* text : {"Intel", "0x8086", "Intel Corporation", "Fast Ethernet LAN Controller",
                                 "Bus:Device:Function 0:7:1", "Device ID 0x1229", "Chip: 82557"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;

        QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(fixture.sheet().tabs()->tabBar());
        ASSERT_NE(tabs, nullptr);
        QStringList tabNames;
        for (int i = 0; i < tabs->childCount(); ++i)
            if (tabs->child(i)->role() == QAccessible::PageTab)
                tabNames << tabs->child(i)->text(QAccessible::Name);
        EXPECT_EQ(tabNames, (QStringList{QStringLiteral("Index"), QStringLiteral("page")}));
    });
}

TEST(IndexPage, GotoHandsTheFocusToTheTabsAndAScreenReaderIsToldOfTheChosenTab)
{
    IndexSheet fixture({makeRecord(0x8086, 0x1229), makeRecord(0xBEEF, 0x0001)});
    fixture.run([&] {
        QApplication::setActiveWindow(fixture.sheet().widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.sheet().widget()));
        ui::TreeView& tree = fixture.tree();
        // The first vendor's device node, after its two identifier lines.
        const ui::HTREEITEM device =
            tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetChildItem(tree.GetRootItem())));
        ASSERT_NE(device, nullptr);
        tree.SelectItem(device);
        std::vector<std::pair<QObject*, int>> focusEvents;
        const ui::detail::AnnouncementWatcher before =
            ui::detail::watchAnnouncements([&](const QAccessibleEvent& event) {
                if (event.type() == QAccessible::Focus)
                    focusEvents.emplace_back(event.object(), event.child());
            });
        // Enter in the tree presses the default button, Goto.
        QTest::keyClick(tree.widget(), Qt::Key_Return);
        QWidget* strip = fixture.sheet().tabs()->tabBar();
        EXPECT_EQ(fixture.sheet().GetActiveIndex(), 1);
        EXPECT_EQ(QApplication::focusWidget(), strip);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !focusEvents.empty() && focusEvents.back() == std::pair<QObject*, int>(strip, 1); }, 1000));
        ui::detail::watchAnnouncements(before);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(strip)->text(QAccessible::Name), QStringLiteral("page"));
    });
}

} // namespace
