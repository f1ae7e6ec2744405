// SPDX-License-Identifier: GPL-2.0-or-later
// The device page's texts on real widgets: a name the program sets and the chosen format in the
// combo box's field show from their first character; text typed into that field chooses no
// format, only a choice from the list does; the dropped list shows its longest item whole; the
// name tables' code page 437 texts show their own characters.

#include "browser/device_page.h"
#include "browser/dump_line.h"
#include "browser/index_page.h"

#include "tests/browser/dialog_runner.h"
#include "tests/browser/test_device_fields_records.h"

#include "ui/combo_box.h"
#include "ui/list_box.h"
#include "ui/property_sheet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using browser_test::makeRecord;
using browser_test::putDword;
using browser_test::runWhileUp;

PCIData* newPage(const std::string& caption, const cfgsnap::ScanRecord& record)
{
    auto* page = new PCIData(caption);
    page->m_record = record;
    return page;
}

QLineEdit* lineEditOf(PCIData& page, int id)
{
    QWidget* widget = page.GetDlgItem(id)->widget();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(widget);
}

// Whether the field shows its text from the first character: the cursor stands before it and
// the text is not scrolled, so the cursor is at the field's left edge, as a paint leaves it.
::testing::AssertionResult showsFromStart(QLineEdit* field)
{
    if (field == nullptr)
        return ::testing::AssertionFailure() << "no field";
    (void)field->grab();
    const int left = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    const int margin = field->contentsRect().left() + field->fontMetrics().averageCharWidth();
    if (field->cursorPosition() == 0 && left <= margin)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << field->text().toStdString() << "\" cursor at "
                                         << field->cursorPosition() << ", x " << left << " (edge " << margin << ")";
}

// The field is too narrow for its text, so that where it starts showing matters.
bool overflows(QLineEdit* field)
{
    return field->fontMetrics().horizontalAdvance(field->text()) > field->contentsRect().width();
}

TEST(PageTexts, ALongNameOrFormatShowsFromItsFirstCharacter)
{
    struct Case {
        const char* what;
        cfgsnap::ScanRecord record;
        int id;
        const char* text;
    };
    const Case cases[] = {
        {"chip", makeRecord(0x8086, 0x1234), 1034, "82371MX: Mobile PCI I/O IDE Xcelerator (MPIIX)"},
        {"chip", makeRecord(0x8086, 0x1229), 1034, "82557: Fast Ethernet LAN Controller"},
        {"vendor", makeRecord(0x8008, 0x0010), 1033, "QUANCOM Informationssysteme GmbH"},
    };
    ui::PropertySheet sheet("Slotweave");
    std::vector<PCIData*> pages;
    for (const Case& c : cases) {
        pages.push_back(newPage(c.what, c.record));
        sheet.AddPage(pages.back());
    }
    runWhileUp(sheet, [&] {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].text);
            ASSERT_EQ(sheet.SetActivePage(static_cast<int>(i)), ui::TRUE);
            QLineEdit* field = lineEditOf(*pages[i], cases[i].id);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(pages[i]->GetDlgItemText(cases[i].id), cases[i].text);
            EXPECT_TRUE(showsFromStart(field));
        }
        EXPECT_TRUE(overflows(lineEditOf(*pages[0], 1034))) << "the longest name no longer tests anything";

        // The format combo box's field, whether the program or the user chose the format.
        PCIData& page = *pages[0];
        auto* combo = dynamic_cast<ui::ComboBox*>(page.GetDlgItem(1027));
        ASSERT_NE(combo, nullptr);
        QLineEdit* field = lineEditOf(page, 1027);
        for (const int item : {6, 7, 5}) {
            SCOPED_TRACE(item);
            combo->SetCurSel(item);
            EXPECT_TRUE(showsFromStart(field));
        }
        EXPECT_TRUE(overflows(field)) << "\"Decimal DWords\" no longer tests anything";
        auto* box = qobject_cast<QComboBox*>(combo->widget());
        for (const int item : {7, 6}) {
            SCOPED_TRACE(item);
            combo->ShowDropDown();
            QAbstractItemView* list = box->view();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(item, 0)).center());
            EXPECT_EQ(combo->GetCurSel(), item);
            EXPECT_TRUE(showsFromStart(field));
        }
    });
}

TEST(PageTexts, OnlyAChoiceFromTheListChangesTheFormatNeverTypedText)
{
    ui::PropertySheet sheet("Slotweave");
    cfgsnap::ScanRecord record = makeRecord(0x8086, 0x1229);
    putDword(record, 0x40, 0x00020001);
    PCIData* page = newPage("page", record);
    sheet.AddPage(page);
    runWhileUp(sheet, [&] {
        QApplication::setActiveWindow(sheet.widget());
        auto* combo = dynamic_cast<ui::ComboBox*>(page->GetDlgItem(1027));
        ASSERT_NE(combo, nullptr);
        auto& dump = *dynamic_cast<ui::ListBox*>(page->GetDlgItem(1026));
        const std::string hexBytes = "  0:  " + browser::DumpDataText(0x00020001, 0);
        const std::string decimalWords = "  0:  " + browser::DumpDataText(0x00020001, 4);
        ASSERT_EQ(dump.GetItemAccessibleText(0), hexBytes);

        // An item's text typed into the field, then the focus leaves it: by Tab, or by a click
        // elsewhere on the page.
        QLineEdit* field = lineEditOf(*page, 1027);
        for (const bool byTab : {true, false}) {
            SCOPED_TRACE(byTab ? "Tab" : "click");
            combo->SetFocus();
            field->selectAll();
            QTest::keyClicks(QApplication::focusWidget(), "Decimal Words");
            EXPECT_EQ(combo->GetWindowText(), "Decimal Words");
            if (byTab)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            else
                page->GetDlgItem(1001)->SetFocus();
            EXPECT_FALSE(field->hasFocus());
            EXPECT_EQ(combo->GetCurSel(), 0);
            EXPECT_EQ(dump.GetItemAccessibleText(0), hexBytes);
        }

        // The same item chosen from the list.
        combo->ShowDropDown();
        QAbstractItemView* list = qobject_cast<QComboBox*>(combo->widget())->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(4, 0)).center());
        EXPECT_EQ(combo->GetCurSel(), 4);
        EXPECT_EQ(dump.GetItemAccessibleText(0), decimalWords);
    });
}

TEST(PageTexts, TheDroppedFormatListIsAsWideAsItsLongestItem)
{
    ui::PropertySheet sheet("Slotweave");
    PCIData* page = newPage("page", makeRecord(0x8086, 0x1229));
    sheet.AddPage(page);
    runWhileUp(sheet, [&] {
        auto* combo = dynamic_cast<ui::ComboBox*>(page->GetDlgItem(1027));
        ASSERT_NE(combo, nullptr);
        auto* box = qobject_cast<QComboBox*>(combo->widget());
        combo->ShowDropDown();
        ASSERT_EQ(combo->GetDroppedState(), ui::TRUE);
        QAbstractItemView* list = box->view();
        int longest = 0;
        for (int row = 0; row < box->count(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            SCOPED_TRACE(box->itemText(row).toStdString());
            // What the item needs to be drawn whole, and the room the dropped list gives it.
            const int needed = list->sizeHintForIndex(index).width();
            longest = std::max(longest, needed);
            EXPECT_LE(needed, list->visualRect(index).width());
            EXPECT_LE(list->visualRect(index).right(), list->viewport()->rect().right());
        }
        EXPECT_GT(longest, box->width()) << "the longest item fits the control: nothing is tested";
        combo->ShowDropDown(ui::FALSE);
    });
}

TEST(PageTexts, ATableTextShowsItsCodePage437Characters)
{
    const QString name = QString::fromUtf8("c't Magazin f\xC3\xBCr Computertechnik");
    CIndex index;
    ui::PropertySheet sheet("Slotweave");
    sheet.AddPage(&index);
    PCIData* page = newPage("0:3:0", makeRecord(0x6374, 0x6773));
    sheet.AddPage(page);
    runWhileUp(sheet, [&] {
        auto* tree = qobject_cast<QTreeView*>(index.GetDlgItem(1040)->widget());
        ASSERT_NE(tree, nullptr);
        const QAbstractItemModel& rows = *tree->model();
        ASSERT_EQ(rows.rowCount(), 1);
        const QModelIndex vendor = rows.index(0, 0);
        EXPECT_EQ(vendor.data().toString(), QStringLiteral("C4T"));
        ASSERT_GE(rows.rowCount(vendor), 2);
        EXPECT_EQ(rows.index(1, 0, vendor).data().toString(), name);

        ASSERT_EQ(sheet.SetActivePage(1), ui::TRUE);
        EXPECT_EQ(lineEditOf(*page, 1033)->text(), name);
    });
    ReleaseUnshownDevicePages(sheet);
}

} // namespace
