// SPDX-License-Identifier: GPL-2.0-or-later
// The index tree by connection with the real CFGSNAP.sys serving a saved bus with SR-IOV adapters
// (tests/data/cfgsnap_sriov.txt, written by sriov_fixture.py): the scan gives 256 bytes of each
// function, and the tree asks the driver for the physical functions' whole space, where the SR-IOV
// capability says where their virtual functions answer.

#include "browser/device_page.h"
#include "browser/index_page.h"

#include "tests/browser/dialog_runner.h"
#include "tests/cfgsnap/cfgsnap_service.h"

#include "ui/property_sheet.h"
#include "ui/tree_view.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

constexpr int kTree = 1040;
constexpr int kByConnection = 1051;

// Each function's page index to its parent's, or to the text of its root node.
void parentsBelow(ui::TreeView& tree, ui::HTREEITEM parent, std::map<int, std::string>& result)
{
    for (ui::HTREEITEM node = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); node;
         node = tree.GetNextSiblingItem(node)) {
        const auto page = static_cast<int>(tree.GetItemData(node));
        if (page != 0) {
            const auto above = parent ? static_cast<int>(tree.GetItemData(parent)) : 0;
            result[page] = above != 0 ? std::to_string(above) : tree.GetItemText(parent);
        }
        parentsBelow(tree, node, result);
    }
}

TEST(VirtualFunctionsWithTheDriver, SitUnderTheirPhysicalFunctionByConnection)
{
    cfgsnaptest::CfgsnapService service;
    ASSERT_TRUE(service.started());
    const cfgsnaptest::DriverScan scan =
        service.read(std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/cfgsnap_sriov.txt");
    ASSERT_EQ(scan.records.size(), 16u) << scan.reason;

    CIndex index;
    ui::PropertySheet sheet("Slotweave");
    sheet.AddPage(&index);
    for (const cfgsnap::ScanRecord& record : scan.records) {
        auto* page = new PCIData("page");
        page->m_record = record;
        sheet.AddPage(page);
    }
    std::map<int, std::string> parents;
    browser_test::runWhileUp(sheet, [&] {
        qobject_cast<QAbstractButton*>(index.GetDlgItem(kByConnection)->widget())->click();
        parentsBelow(*dynamic_cast<ui::TreeView*>(index.GetDlgItem(kTree)), nullptr, parents);
    });
    ReleaseUnshownDevicePages(sheet);

    // Pages in the driver's order: 1 00:00.0, 2 00:01.0 (to bus 1), 3 00:02.0 (to buses 2-3),
    // 4 00:03.0 (VF Enable clear), 5 00:13.0, 6 01:00.0 and 7 01:00.1 (the two ports), 8 01:10.0,
    // 9 01:10.1, 10 01:10.2, 11 01:10.3, 12 01:10.4, 13 01:10.6, 14 02:00.0, 15 03:00.0, 16 03:00.1.
    const std::map<int, std::string> expected{
        {1, "[0000:00]"},
        {2, "[0000:00]"},
        {3, "[0000:00]"},
        {4, "[0000:00]"},
        {5, "[0000:00]"},
        {6, "2"},
        {7, "2"},
        // The ports' functions interleave: even functions port 0's, odd ones port 1's.
        {8, "6"},
        {9, "7"},
        {10, "6"},
        {11, "7"},
        {12, "6"},
        {13, "6"},
        {14, "3"},
        // On the bus after their physical function's, yet under it rather than the bridge.
        {15, "14"},
        {16, "14"},
    };
    EXPECT_EQ(parents, expected);
}

} // namespace
