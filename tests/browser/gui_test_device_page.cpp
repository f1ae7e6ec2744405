// SPDX-License-Identifier: GPL-2.0-or-later
// The device page on real widgets, in a real sheet: what a page shows when first opened, the
// name and numeric fields for typical functions in both radixes, the format choice that redraws
// only the dump, input that changes nothing, Tab and names for assistive technology, and the
// pages' release whether they were opened or not.

#include "browser/device_page.h"

#include "browser/dump_line.h"

#include "tests/browser/dialog_runner.h"
#include "tests/browser/test_device_fields_records.h"

#include "ui/list_box.h"
#include "ui/property_sheet.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using browser_test::makeRecord;
using browser_test::putDword;
using browser_test::runWhileUp;

// Every edit of the page: the 31 numeric fields and the two name fields.
const std::vector<int> kEditIds = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011,
                                   1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022,
                                   1023, 1024, 1025, 1028, 1029, 1030, 1033, 1034, 1035, 1036, 1037};

// What happened to the watched pages, kept outside them since they delete themselves.
struct Journal {
    int fieldChanges = 0;
    std::map<std::string, int> deleted;
};

// A device page that counts the text changes of its edits and notes its deletion.
class WatchedPage : public PCIData {
public:
    WatchedPage(Journal& journal, const std::string& caption, const cfgsnap::ScanRecord& record)
        : PCIData(caption), m_journal(journal), m_caption(caption)
    {
        m_record = record;
        for (const int id : kEditIds)
            MapCommand(id, ui::EN_CHANGE, &WatchedPage::OnFieldChanged);
    }
    ~WatchedPage() override { ++m_journal.deleted[m_caption]; }

private:
    void OnFieldChanged() { ++m_journal.fieldChanges; }

    Journal& m_journal;
    std::string m_caption;
};

PCIData* newPage(const std::string& caption, const cfgsnap::ScanRecord& record)
{
    auto* page = new PCIData(caption);
    page->m_record = record;
    return page;
}

std::map<int, std::string> editTexts(PCIData& page)
{
    std::map<int, std::string> texts;
    for (const int id : kEditIds)
        texts[id] = page.GetDlgItemText(id);
    return texts;
}

bool shown(PCIData& page, int id)
{
    return !page.GetDlgItem(id)->widget()->isHidden();
}

std::string accessibleName(QWidget* widget, int child = -1)
{
    QCoreApplication::processEvents();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (face != nullptr && child >= 0)
        face = child < face->childCount() ? face->child(child) : nullptr;
    return face ? face->text(QAccessible::Name).toStdString() : "<none>";
}

ui::ListBox& dumpOf(PCIData& page)
{
    return *dynamic_cast<ui::ListBox*>(page.GetDlgItem(1026));
}

// Line `index` of the dump as assistive technology reads it. Read from the list itself: the
// offscreen platform has no accessibility bridge to tell cached line interfaces of a reset.
std::string dumpLine(PCIData& page, int index)
{
    return dumpOf(page).GetItemAccessibleText(index);
}

void click(PCIData& page, int id)
{
    QTest::mouseClick(page.GetDlgItem(id)->widget(), Qt::LeftButton);
}

TEST(DevicePage, FirstShownInHexWithHexBytesAndFortyEightDumpLines)
{
    ui::PropertySheet sheet("Slotweave");
    cfgsnap::ScanRecord record = makeRecord(0x8086, 0x1229, 0, 0x27);
    record.configSpace[0x40] = 0x12;
    PCIData* page = newPage("0:7:1", record);
    sheet.AddPage(page);
    runWhileUp(sheet, [&] {
        EXPECT_EQ(sheet.tabs()->tabText(0), QStringLiteral("0:7:1"));
        EXPECT_EQ(dynamic_cast<ui::Button*>(page->GetDlgItem(1031))->GetCheck(), ui::BST_CHECKED);
        EXPECT_EQ(dynamic_cast<ui::Button*>(page->GetDlgItem(1032))->GetCheck(), ui::BST_UNCHECKED);
        auto* combo = qobject_cast<QComboBox*>(page->GetDlgItem(1027)->widget());
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), 8);
        EXPECT_EQ(combo->currentText(), QStringLiteral("Hex Bytes"));
        ui::ListBox& dump = dumpOf(*page);
        ASSERT_EQ(dump.GetCount(), 48);
        EXPECT_EQ(dump.GetItemData(0), 0x12u);
        EXPECT_EQ(accessibleName(dump.widget(), 0), "  0:  00  00  00  12");
        EXPECT_EQ(accessibleName(dump.widget(), 47), "188:  00  00  00  00");
    });
    EXPECT_EQ(ReleaseUnshownDevicePages(sheet), 0); // the page was shown and has gone
    EXPECT_EQ(sheet.GetPageCount(), 0);
}

TEST(DevicePage, ShowsTheNamesAndFieldsOfTypicalFunctionsInBothRadixes)
{
    cfgsnap::ScanRecord bar = makeRecord(0x8086, 0x1229);
    putDword(bar, 0x10, 0xE0000008);
    bar.configSpace[0x0E] = 0x01; // a bridge header is still shown under the type-0 labels
    struct Case {
        const char* caption;
        cfgsnap::ScanRecord record;
        const char* vendor; // nullptr: hidden
        const char* chip;
        std::map<int, std::pair<std::string, std::string>> fields; // id: hex, decimal
    };
    const std::vector<Case> cases = {
        {"intel",
         makeRecord(0x8086, 0x1229),
         "Intel Corporation",
         "82557: Fast Ethernet LAN Controller",
         {{1001, {"8086", "32902"}}, {1002, {"1229", "4649"}}}},
        {"compaq eisa", makeRecord(0x0E11, 0x0001), "Compaq", "EISA Bridge", {{1001, {"0e11", "3601"}}}},
        {"compaq triflex", makeRecord(0x0E11, 0x1000), "Compaq", "Triflex/PCI CPU Bridge", {}},
        {"trident", makeRecord(0x1023, 0x9750), "Trident Microsystems", nullptr, {{1002, {"9750", "38736"}}}},
        {"illegitimate", makeRecord(0xFFFF, 0x0000), "ILLEGITIMATE VENDOR ID", nullptr, {}},
        {"unknown",
         makeRecord(0xBEEF, 0x0001, 3, 0x01),
         nullptr,
         nullptr,
         {{1001, {"beef", "48879"}}, {1013, {"00000000", "0"}}, {1035, {"03", "3"}}, {1036, {"01", "1"}}}},
        {"0:7:1",
         makeRecord(0x8086, 0x7000, 0, 0x27),
         "Intel Corporation",
         "82371SB: PIIX3 ISA Bridge (Triton II)",
         {{1035, {"00", "0"}}, {1036, {"07", "7"}}, {1037, {"01", "1"}}}},
        {"bar",
         bar,
         "Intel Corporation",
         "82557: Fast Ethernet LAN Controller",
         {{1013, {"e0000008", "3758096392"}}, {1011, {"01", "1"}}, {1014, {"00000000", "0"}}}},
    };
    ui::PropertySheet sheet("Slotweave");
    std::vector<PCIData*> pages;
    for (const Case& c : cases) {
        pages.push_back(newPage(c.caption, c.record));
        sheet.AddPage(pages.back());
    }
    runWhileUp(sheet, [&] {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            PCIData& page = *pages[i];
            SCOPED_TRACE(c.caption);
            ASSERT_EQ(sheet.SetActivePage(static_cast<int>(i)), ui::TRUE);
            EXPECT_EQ(shown(page, 1033), c.vendor != nullptr);
            EXPECT_EQ(page.GetDlgItemText(1033), c.vendor ? c.vendor : "");
            EXPECT_EQ(shown(page, 1034), c.chip != nullptr);
            EXPECT_EQ(page.GetDlgItemText(1034), c.chip ? c.chip : "");

            const std::map<int, std::string> hex = editTexts(page);
            for (const int id : kEditIds) {
                if (id != 1033 && id != 1034) {
                    EXPECT_FALSE(hex.at(id).empty()) << id; // every numeric field is filled
                }
            }
            for (const auto& [id, texts] : c.fields)
                EXPECT_EQ(hex.at(id), texts.first) << id;

            click(page, 1032);
            for (const auto& [id, texts] : c.fields)
                EXPECT_EQ(page.GetDlgItemText(id), texts.second) << id;
            click(page, 1032); // the checked one again redisplays the same
            for (const auto& [id, texts] : c.fields)
                EXPECT_EQ(page.GetDlgItemText(id), texts.second) << id;
            click(page, 1031);
            EXPECT_EQ(editTexts(page), hex);
        }
    });
    EXPECT_EQ(ReleaseUnshownDevicePages(sheet), 0);
}

TEST(DevicePage, AFormatChoiceRedrawsOnlyTheDumpAndTheRadixLeavesTheFormat)
{
    Journal journal;
    ui::PropertySheet sheet("Slotweave");
    cfgsnap::ScanRecord record = makeRecord(0x8086, 0x1229);
    putDword(record, 0x40, 0x00020001);
    auto* page = new WatchedPage(journal, "page", record);
    sheet.AddPage(page);
    runWhileUp(sheet, [&] {
        auto* combo = qobject_cast<QComboBox*>(page->GetDlgItem(1027)->widget());
        ASSERT_NE(combo, nullptr);
        ui::ListBox& dump = dumpOf(*page);
        const std::map<int, std::string> before = editTexts(*page);
        const std::string hexBytes = "  0:  " + browser::DumpDataText(0x00020001, 0);
        const std::string decimalWords = "  0:  " + browser::DumpDataText(0x00020001, 4);
        ASSERT_NE(hexBytes, decimalWords);
        EXPECT_EQ(dumpLine(*page, 0), hexBytes);

        // The user steps the closed combo box down to "Decimal Words"; each step is a choice.
        journal.fieldChanges = 0;
        combo->setFocus();
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        EXPECT_EQ(combo->currentText(), QStringLiteral("Decimal Words"));
        EXPECT_EQ(dumpLine(*page, 0), decimalWords);
        EXPECT_EQ(journal.fieldChanges, 0); // no field was written
        EXPECT_EQ(editTexts(*page), before);
        EXPECT_EQ(dump.GetCount(), 48);

        // Text typed into the combo box's field is no choice.
        QTest::keyClicks(combo, "Hex");
        EXPECT_EQ(dumpLine(*page, 0), decimalWords);
        EXPECT_EQ(journal.fieldChanges, 0);

        // The radix changes the fields, not the dump's format.
        click(*page, 1032);
        EXPECT_GT(journal.fieldChanges, 0);
        EXPECT_EQ(page->GetDlgItemText(1001), "32902");
        EXPECT_EQ(dumpLine(*page, 0), decimalWords);
        click(*page, 1031);
        EXPECT_EQ(editTexts(*page), before);
        EXPECT_EQ(dumpLine(*page, 0), decimalWords);
        EXPECT_EQ(dump.GetCount(), 48);
    });
    EXPECT_EQ(journal.deleted["page"], 1);
}

TEST(DevicePage, NoControlTakesInputThatChangesAShownValue)
{
    ui::PropertySheet sheet("Slotweave");
    PCIData* page = newPage("page", makeRecord(0x8086, 0x1229, 0, 0x27));
    sheet.AddPage(page);
    runWhileUp(sheet, [&] {
        const std::map<int, std::string> before = editTexts(*page);
        for (const int id : kEditIds) {
            QWidget* edit = page->GetDlgItem(id)->widget();
            ASSERT_NE(qobject_cast<QLineEdit*>(edit), nullptr) << id;
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClicks(edit, "12");
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClick(edit, Qt::Key_Home);
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
        }
        EXPECT_EQ(editTexts(*page), before);
        ui::ListBox& dump = dumpOf(*page);
        const std::string first = accessibleName(dump.widget(), 0);
        dump.widget()->setFocus();
        QTest::keyClick(dump.widget(), Qt::Key_Down);
        QTest::keyClicks(dump.widget(), "1a");
        EXPECT_EQ(accessibleName(dump.widget(), 0), first);
        EXPECT_EQ(dump.GetCount(), 48);
    });
}

TEST(DevicePage, TabReachesEveryFieldInTemplateOrderAndEachIsNamed)
{
    const std::map<int, std::string> names = {
        {1001, "Vendor ID"},
        {1002, "Device ID"},
        {1003, "Command"},
        {1004, "Status"},
        {1005, "RevID"},
        {1006, "ProgIf"},
        {1007, "SubClass"},
        {1008, "BaseClass"},
        {1009, "CacheLine"},
        {1010, "Latency"},
        {1011, "HeaderType"},
        {1012, "BIST"},
        {1013, "Base Address 0"},
        {1014, "Base Address 1"},
        {1015, "Base Address 2"},
        {1016, "Base Address 3"},
        {1017, "Base Address 4"},
        {1018, "Base Address 5"},
        {1019, "CIS"},
        {1020, "SubVendor ID"},
        {1021, "Subsystem ID"},
        {1028, "ROM Base Address"},
        {1029, "Reserved1"},
        {1030, "Reserved2"},
        {1022, "Int Line"},
        {1023, "Int Pin"},
        {1024, "Min Grant"},
        {1025, "Max Lat"},
        {1027, "Dump format"},
        {1026, "Device-specific bytes"},
        {1031, "Hex"},
        {1033, "Vendor name"},
        {1034, "Chip"},
        {1035, "Bus"},
        {1036, "Device"},
        {1037, "Function"},
    };
    const std::vector<int> order = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012,
                                    1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1028, 1029, 1030,
                                    1022, 1023, 1024, 1025, 1027, 1026, 1031, 1033, 1034, 1035, 1036, 1037};
    ui::PropertySheet sheet("Slotweave");
    PCIData* page = newPage("page", makeRecord(0x8086, 0x1229));
    sheet.AddPage(page);
    runWhileUp(sheet, [&] {
        QApplication::setActiveWindow(sheet.widget());
        page->GetDlgItem(1001)->SetFocus();
        std::vector<int> visited;
        for (std::size_t step = 0; step < order.size(); ++step) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            // The combo box's own edit field has the focus on behalf of the combo box.
            while (focus != nullptr && focus->parentWidget() != page->widget())
                focus = focus->parentWidget();
            ASSERT_NE(focus, nullptr);
            const int id = ui::Window::FromWidget(focus) ? ui::Window::FromWidget(focus)->GetDlgCtrlID() : -1;
            visited.push_back(id);
            // Qt on Linux reads a combo box's name from its value and gives its own name by relation.
            const std::string name = id == 1027 ? focus->accessibleName().toStdString() : accessibleName(focus);
            EXPECT_EQ(name, names.count(id) ? names.at(id) : "<unnamed>") << id;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(visited, order);
    });
}

TEST(DevicePage, NumericFieldsReadLeftToRightInARightToLeftSheet)
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    ui::PropertySheet sheet("Slotweave");
    PCIData* page = newPage("page", makeRecord(0x8086, 0x1229));
    sheet.AddPage(page);
    runWhileUp(sheet, [&] {
        ASSERT_TRUE(page->widget()->isRightToLeft());
        // The vendor ID, a base address and the bus number: their texts start at the field's left
        // edge and run to the right, also with no text at all.
        for (const int id : {1001, 1013, 1035}) {
            SCOPED_TRACE(id);
            auto* field = qobject_cast<QLineEdit*>(page->GetDlgItem(id)->widget());
            ASSERT_NE(field, nullptr);
            ASSERT_FALSE(field->text().isEmpty());
            for (const QString& text : {field->text(), QString()}) {
                field->setText(text);
                field->setCursorPosition(0);
                const int start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
                EXPECT_LT(start, field->width() / 2);
                field->setCursorPosition(static_cast<int>(text.size()));
                EXPECT_GE(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), start);
            }
        }
    });
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST(DevicePage, EveryPageIsReleasedOnceWhetherItWasOpenedOrNot)
{
    struct Case {
        const char* what;
        std::vector<int> opened; // page indexes shown besides the start page 0
    };
    const Case cases[] = {
        {"none opened", {}},
        {"some opened", {2}},
        {"all opened", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Journal journal;
        ui::PropertySheet sheet("Slotweave");
        ui::PropertyPage start(131, 116); // stands for the index page, which is no device page
        sheet.AddPage(&start);
        const char* captions[] = {"0:0:0", "0:1:0", "0:2:0"};
        for (const char* caption : captions)
            sheet.AddPage(new WatchedPage(journal, std::string(caption), makeRecord(0x8086, 0x1229)));
        runWhileUp(sheet, [&] {
            for (const int index : c.opened)
                EXPECT_EQ(sheet.SetActivePage(index), ui::TRUE);
            // The tabs show the pages' own copies of their captions.
            EXPECT_EQ(sheet.tabs()->tabText(2), QStringLiteral("0:1:0"));
        });
        const int unopened = 3 - static_cast<int>(c.opened.size());
        EXPECT_EQ(static_cast<int>(journal.deleted.size()), 3 - unopened);
        EXPECT_EQ(ReleaseUnshownDevicePages(sheet), unopened);
        EXPECT_EQ(ReleaseUnshownDevicePages(sheet), 0);
        ASSERT_EQ(sheet.GetPageCount(), 1);
        EXPECT_EQ(sheet.GetPage(0), &start);
        EXPECT_EQ(journal.deleted, (std::map<std::string, int>{{"0:0:0", 1}, {"0:1:0", 1}, {"0:2:0", 1}}));
    }
}

} // namespace
