// SPDX-License-Identifier: GPL-2.0-or-later
// The Details view with the real CFGSNAP.sys running, as during the sheet's run: the view asks
// the driver for the function's whole configuration space through a device open of its own, and
// shows all 4096 bytes of a saved bus made by lspci -xxxx where the scan record has 256.

#include "browser/details_access.h"
#include "browser/details_view.h"
#include "browser/device_page.h"

#include "tests/browser/dialog_runner.h"
#include "tests/browser/machine_records.h"
#include "tests/cfgsnap/cfgsnap_service.h"

#include "ui/property_sheet.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(DetailsViewWithTheDriver, ShowsTheWholeSpaceTheDriverGives)
{
    cfgsnaptest::CfgsnapService service;
    ASSERT_TRUE(service.started());
    const std::string dump = std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/machine_kvm_xxxx.txt";
    testsupport::ScopedEnv env("CFGSNAP_DUMP", dump);
    ASSERT_TRUE(service.restart());

    struct Case {
        const char* dump;
        std::uint32_t slot;
        const char* space;
        int lines;
    };
    // 00:00.0 has 4096 bytes in the file; a function the file does not list keeps its record's.
    for (const Case& c : {Case{browser_test::kHostBridge, 0x00, "Configuration space (4096 bytes read)", 256},
                          Case{browser_test::kHostBridge, 0x1f, "Configuration space (256 bytes read)", 16}}) {
        SCOPED_TRACE(c.space);
        ui::PropertySheet sheet("Slotweave");
        auto* page = new PCIData("page");
        page->m_record = browser_test::recordFromDump(c.dump, 0, c.slot);
        sheet.AddPage(page);
        browser_test::runWhileUp(sheet, [&] {
            browser::DetailsView* view = browser::OpenDetails(*page);
            ASSERT_NE(view, nullptr);
            auto* tree = view->findChild<QTreeWidget*>(browser::DetailsView::kTreeName);
            ASSERT_NE(tree, nullptr);
            const QTreeWidgetItem* space = tree->topLevelItem(tree->topLevelItemCount() - 1);
            EXPECT_EQ(space->text(0).toStdString(), c.space);
            EXPECT_EQ(space->childCount(), c.lines);
        });
        ReleaseUnshownDevicePages(sheet);
    }
}

// A saved bus made by lspci -vvk: the System node shows what its lines hold, from the saved bus,
// and what they do not as not known.
TEST(DetailsViewWithTheDriver, TheSystemNodeShowsWhatTheSavedBusHolds)
{
    cfgsnaptest::CfgsnapService service;
    ASSERT_TRUE(service.started());
    const std::string dump = std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/machine_kvm_vvk_xxx.txt";
    testsupport::ScopedEnv env("CFGSNAP_DUMP", dump);
    ASSERT_TRUE(service.restart());
    ui::PropertySheet sheet("Slotweave");
    auto* page = new PCIData("page");
    page->m_record = browser_test::recordFromDump(browser_test::kBalloon, 0, cfgsnap::MakeSlotNumber(1, 0));
    sheet.AddPage(page);
    browser_test::runWhileUp(sheet, [&] {
        browser::DetailsView* view = browser::OpenDetails(*page);
        ASSERT_NE(view, nullptr);
        auto* tree = view->findChild<QTreeWidget*>(browser::DetailsView::kTreeName);
        ASSERT_NE(tree, nullptr);
        ASSERT_GE(tree->topLevelItemCount(), 2);
        const QTreeWidgetItem* system = tree->topLevelItem(tree->topLevelItemCount() - 2);
        EXPECT_EQ(system->text(0).toStdString(), "System");
        std::vector<std::string> lines;
        for (int i = 0; i < system->childCount(); ++i)
            lines.push_back(system->child(i)->text(0).toStdString());
        for (const char* line : {"Kernel driver in use: virtio-pci (saved bus)", "Region 0 size: 512K (saved bus)",
                                 "IOMMU group: not known", "Power state: not known"}) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        }
    });
    ReleaseUnshownDevicePages(sheet);
}

} // namespace
