// SPDX-License-Identifier: GPL-2.0-or-later
// The index page's Find field with the real CFGSNAP.sys serving a saved bus made by lspci -vvk:
// the driver bound to each function, as its "Kernel driver in use:" line says, is matched too.

#include "browser/index_page.h"

#include "browser/device_page.h"

#include "tests/browser/dialog_runner.h"
#include "tests/browser/machine_records.h"
#include "tests/cfgsnap/cfgsnap_service.h"

#include "ui/property_sheet.h"
#include "ui/tree_view.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The sheet pages of the functions shown in the tree, in tree order.
std::vector<ui::DWORD_PTR> shownPages(ui::TreeView& tree)
{
    std::vector<ui::DWORD_PTR> pages;
    for (ui::HTREEITEM vendor = tree.GetRootItem(); vendor; vendor = tree.GetNextSiblingItem(vendor)) {
        for (ui::HTREEITEM node = tree.GetChildItem(vendor); node; node = tree.GetNextSiblingItem(node)) {
            if (tree.GetItemData(node) != 0 && !tree.IsItemHidden(vendor) && !tree.IsItemHidden(node))
                pages.push_back(tree.GetItemData(node));
        }
    }
    return pages;
}

TEST(IndexFindWithTheDriver, MatchesTheBoundDriverOfASavedBus)
{
    cfgsnaptest::CfgsnapService service;
    ASSERT_TRUE(service.started());
    const std::string dump = std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/machine_kvm_vvk_xxx.txt";
    testsupport::ScopedEnv env("CFGSNAP_DUMP", dump);
    ASSERT_TRUE(service.restart());

    CIndex index;
    ui::PropertySheet sheet("Slotweave");
    sheet.AddPage(&index);
    // Page 1: the host bridge, with no driver bound; page 2: the balloon, bound to virtio-pci.
    for (const auto& [bytes, slot] : {std::pair{browser_test::kHostBridge, cfgsnap::MakeSlotNumber(0, 0)},
                                      std::pair{browser_test::kBalloon, cfgsnap::MakeSlotNumber(1, 0)}}) {
        auto* page = new PCIData("page");
        page->m_record = browser_test::recordFromDump(bytes, 0, slot);
        sheet.AddPage(page);
    }
    browser_test::runWhileUp(sheet, [&] {
        auto& tree = *dynamic_cast<ui::TreeView*>(index.GetDlgItem(1040));
        ASSERT_EQ(shownPages(tree), (std::vector<ui::DWORD_PTR>{1, 2}));
        // No name of either function reads so; the drivers come in after the first keystroke.
        index.GetDlgItem(1046)->SetWindowText("virtio-PCI");
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownPages(tree) == std::vector<ui::DWORD_PTR>{2}; }, 3000))
            << shownPages(tree).size() << " functions shown";
        // A part of the driver's name, and one no function's driver has.
        index.GetDlgItem(1046)->SetWindowText("o-pc");
        EXPECT_EQ(shownPages(tree), (std::vector<ui::DWORD_PTR>{2}));
        index.GetDlgItem(1046)->SetWindowText("nvme");
        EXPECT_TRUE(shownPages(tree).empty());
    });
    ReleaseUnshownDevicePages(sheet);
}

} // namespace
