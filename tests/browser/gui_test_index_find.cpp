// SPDX-License-Identifier: GPL-2.0-or-later
// The index page's Find field on real widgets: typing narrows the tree to the functions that
// match, keeping their vendors; Enter opens the first one's page; Escape empties the field and
// brings the whole tree back; Ctrl+F on a device page comes back to the field.

#include "browser/index_page.h"

#include "browser/device_page.h"

#include "tests/browser/dialog_runner.h"
#include "tests/browser/test_device_fields_records.h"

#include "ui/property_sheet.h"
#include "ui/tree_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using browser_test::makeRecord;
using browser_test::runWhileUp;

class FindSheet {
public:
    explicit FindSheet(const std::vector<cfgsnap::ScanRecord>& records) : m_sheet("Slotweave")
    {
        m_sheet.AddPage(&m_index);
        for (const cfgsnap::ScanRecord& record : records) {
            auto* page = new PCIData("page");
            page->m_record = record;
            m_sheet.AddPage(page);
        }
    }
    ~FindSheet() { ReleaseUnshownDevicePages(m_sheet); }

    void run(const std::function<void()>& whileUp) { runWhileUp(m_sheet, whileUp); }
    ui::PropertySheet& sheet() { return m_sheet; }
    ui::TreeView& tree() { return *dynamic_cast<ui::TreeView*>(m_index.GetDlgItem(1040)); }
    QLineEdit* field() { return qobject_cast<QLineEdit*>(m_index.GetDlgItem(1046)->widget()); }

    // The texts of the top-level nodes and device nodes shown, indented by level.
    std::vector<std::string> shown()
    {
        std::vector<std::string> lines;
        ui::TreeView& view = tree();
        for (ui::HTREEITEM vendor = view.GetRootItem(); vendor; vendor = view.GetNextSiblingItem(vendor)) {
            if (view.IsItemHidden(vendor))
                continue;
            lines.push_back(view.GetItemText(vendor));
            for (ui::HTREEITEM node = view.GetChildItem(vendor); node; node = view.GetNextSiblingItem(node)) {
                if (view.GetItemData(node) != 0 && !view.IsItemHidden(node))
                    lines.push_back("  " + view.GetItemText(node));
            }
        }
        return lines;
    }

private:
    CIndex m_index;
    ui::PropertySheet m_sheet;
};

TEST(IndexFind, TypingNarrowsTheTreeEnterGoesEscapeClearsAndCtrlFComesBack)
{
    FindSheet fixture({makeRecord(0x8086, 0x1229, 0, 0x3A), makeRecord(0xBEEF, 0x0001, 0, 0x09),
                       makeRecord(0x8086, 0x7000, 0, 0x0A), makeRecord(0x1023, 0x9750, 2, 0x00)});
    fixture.run([&] {
        QLineEdit* field = fixture.field();
        ASSERT_NE(field, nullptr);
        const std::vector<std::string> whole = fixture.shown();
        ASSERT_EQ(whole.size(), 7u);

        field->setFocus();
        QTest::keyClicks(field, "piix");
        EXPECT_EQ(fixture.shown(), (std::vector<std::string>{"Intel", "  PIIX3 ISA Bridge (Triton II)"}));
        field->clear();
        QTest::keyClicks(field, "02:");
        EXPECT_EQ(fixture.shown(), (std::vector<std::string>{"Trident", "  9750"}));
        field->clear();
        QTest::keyClicks(field, "8086");
        EXPECT_EQ(fixture.shown(), (std::vector<std::string>{"Intel", "  Fast Ethernet LAN Controller",
                                                             "  PIIX3 ISA Bridge (Triton II)"}));
        field->clear();
        QTest::keyClicks(field, "nothing of this name");
        EXPECT_TRUE(fixture.shown().empty());

        // Escape empties the field and the sheet stays; the whole tree is back.
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_TRUE(fixture.sheet().widget()->isVisible());
        EXPECT_EQ(fixture.shown(), whole);

        // Enter opens the first function found, in the tree's order; not the default button.
        QTest::keyClicks(field, "0:9:0");
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(fixture.sheet().GetActiveIndex(), 2);

        // Ctrl+F on a device page comes back to the field, its text selected.
        QApplication::setActiveWindow(fixture.sheet().widget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(fixture.sheet().GetActiveIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(field->selectedText(), QStringLiteral("0:9:0"));
        fixture.sheet().EndDialog(ui::IDOK);
    });
}

} // namespace
