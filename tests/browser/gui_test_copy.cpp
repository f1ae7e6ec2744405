// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's copy commands on real widgets, read back from the real clipboard: the dump's
// line and all its lines (keys and the list's own context menu), the device page's "Copy page",
// and the index tree's selected node with its children.

#include "browser/data_display.h"
#include "browser/device_page.h"
#include "browser/index_page.h"

#include "tests/browser/dialog_runner.h"
#include "tests/browser/test_device_fields_records.h"

#include "ui/list_box.h"
#include "ui/property_sheet.h"
#include "ui/tree_view.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using browser_test::makeRecord;
using browser_test::putDword;
using browser_test::runWhileUp;

constexpr int kDump = 1026;
const QString kUntouched = QStringLiteral("what was there before");

std::string clipboardText()
{
    return QGuiApplication::clipboard()->text().toStdString();
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(start, text.size()) << "the last line is ended";
    return lines;
}

// A right click at `at` in `target`, and the menu it opened (nullptr for none).
QMenu* rightClick(QWidget* target, QPoint at)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QStringList itemTexts(QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << action->text();
    return texts;
}

QAction* itemOf(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// A record with a known first dump line and a known last one.
cfgsnap::ScanRecord dumpRecord()
{
    cfgsnap::ScanRecord record = makeRecord(0x8086, 0x1229, 0, 0x27);
    putDword(record, 0x40, 0x44434241);
    putDword(record, 0x4C, 0x000001ff);
    putDword(record, 0xFC, 0xdeadbeef);
    return record;
}

class PageSheet {
public:
    PageSheet() : m_sheet("Slotweave"), m_page(new PCIData("0:7:1"))
    {
        m_page->m_record = dumpRecord();
        m_sheet.AddPage(m_page);
    }
    void run(const std::function<void()>& whileUp)
    {
        runWhileUp(m_sheet, [&] {
            QApplication::setActiveWindow(m_sheet.widget());
            ASSERT_TRUE(QTest::qWaitForWindowActive(m_sheet.widget()));
            QGuiApplication::clipboard()->setText(kUntouched);
            whileUp();
        });
    }
    ui::PropertySheet& sheet() { return m_sheet; }
    PCIData& page() { return *m_page; }
    ui::ListBox& dump() { return *dynamic_cast<ui::ListBox*>(m_page->GetDlgItem(kDump)); }

private:
    ui::PropertySheet m_sheet;
    PCIData* m_page; // deletes itself with its window
};

TEST(Copy, CtrlCInTheDumpCopiesTheFocusedLineAsShownAndCtrlShiftCEveryLine)
{
    PageSheet fixture;
    fixture.run([&] {
        QWidget* list = fixture.dump().widget();
        list->setFocus(Qt::TabFocusReason);
        fixture.dump().SetCaretIndex(3);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboardText(), " 12:  00  00  01  ff");

        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const std::vector<std::string> lines = linesOf(clipboardText());
        ASSERT_EQ(lines.size(), 48u);
        EXPECT_EQ(lines[0], "  0:  44  43  42  41");
        EXPECT_EQ(lines[3], " 12:  00  00  01  ff");
        EXPECT_EQ(lines[47], "188:  de  ad  be  ef");

        // Copied as shown: in the format the dump is in.
        dynamic_cast<CDataDisplay&>(fixture.dump()).SetFormat(6);
        fixture.dump().SetCaretIndex(0);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboardText(), "  0:  44  43  42  41  |DCBA|");
    });
}

TEST(Copy, ARightClickOnTheDumpOpensItsOwnMenuWhoseItemsCopy)
{
    PageSheet fixture;
    fixture.run([&] {
        auto* view = qobject_cast<QAbstractItemView*>(fixture.dump().widget());
        ASSERT_NE(view, nullptr);
        QMenu* menu = rightClick(view->viewport(), QPoint(5, 5));
        ASSERT_NE(menu, nullptr);
        // The list's menu, not the window menu.
        EXPECT_EQ(itemTexts(*menu), (QStringList{QStringLiteral("&Copy"), QStringLiteral("Copy &all lines")}));
        EXPECT_FALSE(fixture.sheet().GetSystemMenu()->menu()->isVisible());
        QAction* all = itemOf(*menu, QStringLiteral("Copy &all lines"));
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(all->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        all->trigger();
        menu->close();
        EXPECT_EQ(linesOf(clipboardText()).size(), 48u);
    });
}

TEST(Copy, CopyPageCopiesEveryFieldByItsNameInTheRadixShownThenTheDump)
{
    PageSheet fixture;
    fixture.run([&] {
        // A right click on the page beside its fields: on a label, which has no menu of its own.
        QLabel* label = nullptr;
        for (QLabel* candidate : fixture.page().widget()->findChildren<QLabel*>()) {
            if (candidate->text() == QStringLiteral("Vendor ID"))
                label = candidate;
        }
        ASSERT_NE(label, nullptr);
        QMenu* menu = rightClick(label, label->rect().center());
        ASSERT_NE(menu, nullptr);
        // The page's menu also opens its function's Details view.
        EXPECT_EQ(itemTexts(*menu), (QStringList{QStringLiteral("Copy &page"), QStringLiteral("&Details...\tCtrl+D")}));
        menu->actions().front()->trigger();
        menu->close();
        std::vector<std::string> lines = linesOf(clipboardText());
        ASSERT_EQ(lines.size(), 5u + 31u - 3u + 1u + 48u);
        EXPECT_EQ(lines[0], "Vendor name: Intel Corporation");
        EXPECT_EQ(lines[1].rfind("Chip: ", 0), 0u) << lines[1];
        EXPECT_EQ(lines[2], "Bus: 00");
        EXPECT_EQ(lines[3], "Device: 07");
        EXPECT_EQ(lines[4], "Function: 01");
        EXPECT_EQ(lines[5], "Vendor ID: 8086");
        EXPECT_EQ(lines[6], "Device ID: 1229");
        EXPECT_EQ(lines[7].rfind("Command: ", 0), 0u) << lines[7];
        EXPECT_EQ(lines[33], "Dump format: Hex Bytes");
        EXPECT_EQ(lines[34], "  0:  44  43  42  41");
        EXPECT_EQ(lines.back(), "188:  de  ad  be  ef");

        // In decimal, the fields are copied as the page shows them then.
        QTest::mouseClick(fixture.page().GetDlgItem(1032)->widget(), Qt::LeftButton);
        menu = rightClick(label, label->rect().center());
        ASSERT_NE(menu, nullptr);
        menu->actions().front()->trigger();
        menu->close();
        lines = linesOf(clipboardText());
        ASSERT_GT(lines.size(), 6u);
        EXPECT_EQ(lines[3], "Device: 7");
        EXPECT_EQ(lines[5], "Vendor ID: 32902");
        EXPECT_EQ(lines[6], "Device ID: 4649");
    });
}

TEST(Copy, CtrlCInTheIndexTreeCopiesTheSelectedNodeWithItsChildrenIndented)
{
    CIndex index;
    ui::PropertySheet sheet("Slotweave");
    sheet.AddPage(&index);
    for (const cfgsnap::ScanRecord& record : {makeRecord(0x8086, 0x1229, 0, 0x27), makeRecord(0x8086, 0x7000)}) {
        auto* page = new PCIData("page");
        page->m_record = record;
        sheet.AddPage(page);
    }
    runWhileUp(sheet, [&] {
        QApplication::setActiveWindow(sheet.widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.widget()));
        auto& tree = *dynamic_cast<ui::TreeView*>(index.GetDlgItem(1040));
        QWidget* view = tree.widget();
        view->setFocus(Qt::TabFocusReason);
        QGuiApplication::clipboard()->setText(kUntouched);
        // Nothing selected: nothing is copied.
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), kUntouched);

        const ui::HTREEITEM intel = tree.GetRootItem();
        const ui::HTREEITEM nic = tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetChildItem(intel)));
        ASSERT_NE(nic, nullptr);
        tree.SelectItem(nic);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboardText(), "Fast Ethernet LAN Controller\n"
                                   "  Bus:Device:Function 0:7:1\n"
                                   "  Device ID 0x1229\n"
                                   "  Chip: 82557\n");

        tree.SelectItem(intel);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        const std::vector<std::string> lines = linesOf(clipboardText());
        ASSERT_GE(lines.size(), 8u);
        EXPECT_EQ(lines[0], "Intel");
        EXPECT_EQ(lines[1], "  0x8086");
        EXPECT_EQ(lines[2], "  Intel Corporation");
        EXPECT_EQ(lines[3], "  Fast Ethernet LAN Controller");
        EXPECT_EQ(lines[4], "    Bus:Device:Function 0:7:1");
    });
    ReleaseUnshownDevicePages(sheet);
}

} // namespace
