// SPDX-License-Identifier: GPL-2.0-or-later
// The index's explanations and today's labels, over a list file of the test's own: which
// devices take today's name, and what vendor and device nodes say.

#include "browser/index_explain.h"

#include "browser/system_id_names.h"

#include "tests/browser/test_device_fields_records.h"
#include "tests/browser/test_ids_file.h"

#include <gtest/gtest.h>

namespace {

using browser::TodaysDeviceLabel;
using browser_test::makeRecord;

class IndexExplain : public testing::Test {
protected:
    void SetUp() override
    {
        names = browser::SystemIdNames::Open(browser_test::writeIdsFile(folder));
        ASSERT_NE(names, nullptr);
    }
    testsupport::TempDir folder;
    std::unique_ptr<browser::SystemIdNames> names;
};

TEST_F(IndexExplain, OnlyDevicesTheBuiltInTableLacksTakeTodaysName)
{
    struct Case {
        std::uint16_t vendor;
        std::uint16_t device;
        std::optional<std::string> label;
    };
    const Case cases[] = {
        {0x1AF4, 0x1045, "1045 Test balloon"},     // neither table row nor built-in vendor
        {0x8086, 0x0D57, "0d57 Test host bridge"}, // a built-in vendor, an unlisted device
        {0x8086, 0x1229, std::nullopt},            // listed: its built-in label stays
        {0x1023, 0x9750, std::nullopt},            // listed with two empty names: "%04x" stays
        {0x1AF4, 0x9999, std::nullopt},            // today's list lacks it too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TodaysDeviceLabel(makeRecord(c.vendor, c.device), names.get()), c.label) << c.device;
        EXPECT_EQ(TodaysDeviceLabel(makeRecord(c.vendor, c.device), nullptr), std::nullopt);
    }
}

TEST_F(IndexExplain, AnUnknownNodeNamesEveryVendorFiledUnderIt)
{
    const cfgsnap::ScanRecord first = makeRecord(0x1AF4, 0x1045);
    const cfgsnap::ScanRecord second = makeRecord(0x1B36, 0x0001);
    const cfgsnap::ScanRecord third = makeRecord(0x1AF4, 0x1041);
    const browser::VendorNodeExplanations texts = browser::ExplainVendorNode({&first, &second, &third}, names.get());
    EXPECT_EQ(texts.node, "Functions of the vendors the built-in table does not list:\n"
                          "  vendor 0x1af4, today's name (system PCI ID list) Test Red Hat\n"
                          "  vendor 0x1b36");
    EXPECT_EQ(texts.identifier, "Vendor ID 0x1af4, of the first function filed here.\n"
                                "Today's name (system PCI ID list): Test Red Hat");
    EXPECT_EQ(texts.fullName, "Empty: the built-in table has no name for vendor 0x1af4.\n"
                              "Today's name (system PCI ID list): Test Red Hat");
}

TEST_F(IndexExplain, ADeviceNodeSaysWhereGotoLeadsAndWhatBothTablesCallIt)
{
    const cfgsnap::ScanRecord record = makeRecord(0x8086, 0x1229, 2, cfgsnap::MakeSlotNumber(7, 1));
    const browser::DeviceNodeExplanations texts = browser::ExplainDeviceNode(record, names.get());
    EXPECT_EQ(texts.node, "Device 0x1229 of vendor 0x8086; Goto opens its page, 2:7:1.\n"
                          "Built-in name: 82557: Fast Ethernet LAN Controller\n"
                          "Today's name (system PCI ID list): Test 82557");
    ASSERT_EQ(texts.details.size(), 3u);
    EXPECT_EQ(texts.details[0], "The function's address: bus 2, device 7, function 1; its page's tab reads 2:7:1.");
    EXPECT_EQ(texts.details[1], "Device ID 0x1229, chosen by vendor 0x8086.\n"
                                "Today's name (system PCI ID list): Test 82557");
    EXPECT_EQ(browser::ExplainDeviceNode(makeRecord(0x1AF4, 0x1045), nullptr).node,
              "Device 0x1045 of vendor 0x1af4; Goto opens its page, 0:0:0.\n"
              "The built-in table does not list this device.");
}

} // namespace
