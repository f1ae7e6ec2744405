// SPDX-License-Identifier: GPL-2.0-or-later
// The index page arranged by connection on real widgets: each function under the bridge whose
// bus range holds its bus, the others under a node per domain and bus; Goto and Find work the
// same, and going back by vendor gives the tree the page opened with.

#include "browser/index_page.h"

#include "browser/device_page.h"

#include "tests/browser/dialog_runner.h"
#include "tests/browser/test_device_fields_records.h"

#include "ui/button.h"
#include "ui/property_sheet.h"
#include "ui/tree_view.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using browser_test::makeRecord;
using browser_test::runWhileUp;

constexpr int kTree = 1040;
constexpr int kGoto = 1042;
constexpr int kFind = 1046;
constexpr int kByVendor = 1050;
constexpr int kByConnection = 1051;

cfgsnap::ScanRecord bridge(std::uint16_t deviceId, std::uint32_t bus, unsigned device, unsigned secondary,
                           unsigned subordinate, std::uint8_t layout = 1)
{
    cfgsnap::ScanRecord record = makeRecord(0x8086, deviceId, bus, cfgsnap::MakeSlotNumber(device, 0));
    record.configSpace[0x0e] = layout;
    record.configSpace[0x18] = static_cast<std::uint8_t>(bus % 256);
    record.configSpace[0x19] = static_cast<std::uint8_t>(secondary);
    record.configSpace[0x1a] = static_cast<std::uint8_t>(subordinate);
    return record;
}

cfgsnap::ScanRecord function(std::uint16_t deviceId, std::uint32_t bus, unsigned device, unsigned fn = 0)
{
    return makeRecord(0x10ec, deviceId, bus, cfgsnap::MakeSlotNumber(device, fn));
}

// Two domains; in domain 0 a root port leads to buses 1-3, a switch port on bus 1 to bus 2-3
// and one below it to bus 3; a CardBus bridge on bus 0 leads to bus 5; bus 4 has no bridge in
// the source; domain 1 has a root port to its bus 1; a bridge whose numbers are not set up
// leads nowhere. Listed out of order, so that children come before their bridges.
std::vector<cfgsnap::ScanRecord> busRecords()
{
    return {
        function(0x3000, 3, 0),         // 1: under the bridge to bus 3
        bridge(0x2001, 2, 0, 3, 3),     // 2: on bus 2, leads to 3
        bridge(0x2000, 1, 0, 2, 3),     // 3: on bus 1, leads to 2-3
        bridge(0x1000, 0, 28, 1, 3),    // 4: root port, 1-3
        function(0x1001, 0, 31),        // 5: on bus 0
        function(0x2002, 2, 1),         // 6: on bus 2, under 3
        function(0x4000, 4, 0),         // 7: bus 4, no bridge leads there
        bridge(0x1002, 0, 30, 5, 5, 2), // 8: CardBus bridge to 5
        function(0x5000, 5, 0),         // 9: under 8
        bridge(0x6000, 256, 1, 1, 1),   // 10: domain 1, root port to its bus 1
        function(0x6001, 257, 0),       // 11: under 10
        bridge(0x1003, 0, 29, 0, 0),    // 12: numbers not set up: leads nowhere
        function(0x6002, 256, 2),       // 13: on domain 1's bus 0
    };
}

class ConnectionSheet {
public:
    explicit ConnectionSheet(const std::vector<cfgsnap::ScanRecord>& records) : m_sheet("Slotweave")
    {
        m_sheet.AddPage(&m_index);
        for (const cfgsnap::ScanRecord& record : records) {
            auto* page = new PCIData("page");
            page->m_record = record;
            m_sheet.AddPage(page);
        }
    }
    ~ConnectionSheet() { ReleaseUnshownDevicePages(m_sheet); }

    void run(const std::function<void()>& whileUp) { runWhileUp(m_sheet, whileUp); }
    ui::PropertySheet& sheet() { return m_sheet; }
    ui::TreeView& tree() { return *dynamic_cast<ui::TreeView*>(m_index.GetDlgItem(kTree)); }
    QAbstractButton* button(int id) { return qobject_cast<QAbstractButton*>(m_index.GetDlgItem(id)->widget()); }

    // Each function's page index to its parent's: the page index of a function, or the text of a
    // root node, as "text"; only nodes in view.
    std::map<int, std::string> parents()
    {
        std::map<int, std::string> result;
        walk(nullptr, result);
        return result;
    }

    // The first node in view whose data is `page`.
    ui::HTREEITEM nodeOf(int page) { return find(nullptr, page); }

private:
    void walk(ui::HTREEITEM parent, std::map<int, std::string>& result)
    {
        ui::TreeView& view = tree();
        for (ui::HTREEITEM node = parent ? view.GetChildItem(parent) : view.GetRootItem(); node;
             node = view.GetNextSiblingItem(node)) {
            if (view.IsItemHidden(node))
                continue;
            const auto page = static_cast<int>(view.GetItemData(node));
            if (page != 0) {
                const auto above = parent ? static_cast<int>(view.GetItemData(parent)) : 0;
                result[page] = above != 0 ? std::to_string(above) : view.GetItemText(parent);
            }
            walk(node, result);
        }
    }
    ui::HTREEITEM find(ui::HTREEITEM parent, int page)
    {
        ui::TreeView& view = tree();
        for (ui::HTREEITEM node = parent ? view.GetChildItem(parent) : view.GetRootItem(); node;
             node = view.GetNextSiblingItem(node)) {
            if (view.IsItemHidden(node))
                continue;
            if (static_cast<int>(view.GetItemData(node)) == page)
                return node;
            if (ui::HTREEITEM found = find(node, page))
                return found;
        }
        return nullptr;
    }

    CIndex m_index;
    ui::PropertySheet m_sheet;
};

TEST(IndexConnection, EachFunctionSitsUnderTheBridgeItsBusNumbersLeadTo)
{
    ConnectionSheet sheet(busRecords());
    sheet.run([&] {
        EXPECT_TRUE(sheet.button(kByVendor)->isChecked());
        EXPECT_FALSE(sheet.button(kByConnection)->isChecked());
        sheet.button(kByConnection)->click();
        const std::map<int, std::string> expected{
            {1, "2"},   {2, "3"},          {3, "4"},          {4, "[0000:00]"}, {5, "[0000:00]"},
            {6, "3"},   {7, "[0000:04]"},  {8, "[0000:00]"},  {9, "8"},         {10, "[0001:00]"},
            {11, "10"}, {12, "[0000:00]"}, {13, "[0001:00]"},
        };
        EXPECT_EQ(sheet.parents(), expected);
        // The root nodes in the order of their domain and bus.
        ui::TreeView& view = sheet.tree();
        std::vector<std::string> roots;
        for (ui::HTREEITEM node = view.GetRootItem(); node; node = view.GetNextSiblingItem(node))
            roots.push_back(view.GetItemText(node));
        EXPECT_EQ(roots, (std::vector<std::string>{"[0000:00]", "[0000:04]", "[0001:00]"}));
        // A function's node keeps its detail lines before the functions below it.
        ui::HTREEITEM rootPort = sheet.nodeOf(4);
        ASSERT_NE(rootPort, nullptr);
        EXPECT_EQ(view.GetItemText(view.GetChildItem(rootPort)), "Bus:Device:Function 0:28:0");
    });
}

TEST(IndexConnection, GotoFindAndBackByVendor)
{
    ConnectionSheet sheet(busRecords());
    sheet.run([&] {
        ui::TreeView& view = sheet.tree();
        std::vector<std::string> byVendor;
        for (ui::HTREEITEM node = view.GetRootItem(); node; node = view.GetNextSiblingItem(node))
            byVendor.push_back(view.GetItemText(node));
        sheet.button(kByConnection)->click();

        // Goto opens the selected function's page, a root node enables nothing.
        view.SelectItem(view.GetRootItem());
        EXPECT_FALSE(sheet.button(kGoto)->isEnabled());
        view.SelectItem(sheet.nodeOf(9));
        ASSERT_TRUE(sheet.button(kGoto)->isEnabled());
        sheet.button(kGoto)->click();
        EXPECT_EQ(sheet.sheet().GetActiveIndex(), 9);
        sheet.sheet().SetActivePage(0);

        // Find keeps the bridges above what it finds; Enter opens the first match, not a bridge.
        auto* field = qobject_cast<QLineEdit*>(sheet.sheet().GetPage(0)->GetDlgItem(kFind)->widget());
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, ":3000");
        EXPECT_EQ(sheet.parents(), (std::map<int, std::string>{{1, "2"}, {2, "3"}, {3, "4"}, {4, "[0000:00]"}}));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(sheet.sheet().GetActiveIndex(), 1);
        sheet.sheet().SetActivePage(0);

        // Back by vendor, with the search still on; the selected function stays selected.
        view.SelectItem(sheet.nodeOf(1));
        sheet.button(kByVendor)->click();
        EXPECT_EQ(static_cast<int>(view.GetItemData(view.GetSelectedItem())), 1);
        EXPECT_EQ(sheet.parents().size(), 1u);
        QTest::keyClick(field, Qt::Key_Escape);
        std::vector<std::string> again;
        for (ui::HTREEITEM node = view.GetRootItem(); node; node = view.GetNextSiblingItem(node))
            again.push_back(view.GetItemText(node));
        EXPECT_EQ(again, byVendor);
        EXPECT_EQ(sheet.parents().size(), busRecords().size());
    });
}

} // namespace
