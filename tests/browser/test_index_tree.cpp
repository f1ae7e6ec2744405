// SPDX-License-Identifier: GPL-2.0-or-later
// The index tree's rules on a plain tree in memory: vendor nodes merged by short name, device
// labels and detail lines, and where Goto leads from each kind of node.

#include "browser/index_tree.h"

#include "browser/copy_text.h"
#include "browser/device_fields.h"

#include "tests/browser/test_device_fields_records.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace {

using browser::IndexTreeModel;
using browser_test::makeRecord;

class MemoryTree : public IndexTreeModel {
public:
    struct Node {
        std::string text;
        std::uint32_t data = 0;
        const Node* parent = nullptr;
        std::vector<Node*> children;
    };

    Item firstChild(Item parent) const override
    {
        const std::vector<Node*>& list = parent ? node(parent)->children : m_top;
        return list.empty() ? nullptr : list.front();
    }
    Item nextSibling(Item item) const override
    {
        const Node* n = node(item);
        const std::vector<Node*>& list = n->parent ? n->parent->children : m_top;
        for (std::size_t i = 0; i + 1 < list.size(); ++i) {
            if (list[i] == n)
                return list[i + 1];
        }
        return nullptr;
    }
    Item parent(Item item) const override { return node(item)->parent; }
    std::string text(Item item) const override { return node(item)->text; }
    std::uint32_t data(Item item) const override { return node(item)->data; }
    Item append(std::string_view text, Item parent) override
    {
        Node& added = m_nodes.emplace_back(Node{std::string(text), 0, node(parent), {}});
        (parent ? const_cast<Node*>(node(parent))->children : m_top).push_back(&added);
        return &added;
    }
    void setData(Item item, std::uint32_t data) override { const_cast<Node*>(node(item))->data = data; }

    // The tree as indented lines, "text [data]" where the data is not 0.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const Node* top : m_top)
            describe(*top, 0, out);
        return out;
    }
    const std::vector<Node*>& top() const { return m_top; }

private:
    static const Node* node(Item item) { return static_cast<const Node*>(item); }
    static void describe(const Node& n, int depth, std::vector<std::string>& out)
    {
        std::string line(static_cast<std::size_t>(depth) * 2, ' ');
        line += n.text;
        if (n.data != 0)
            line += " [" + std::to_string(n.data) + "]";
        out.push_back(line);
        for (const Node* child : n.children)
            describe(*child, depth + 1, out);
    }

    std::deque<Node> m_nodes;
    std::vector<Node*> m_top;
};

// Files the records as the index page does: record i stands for sheet page i + 1.
void build(MemoryTree& tree, const std::vector<cfgsnap::ScanRecord>& records)
{
    std::uint32_t page = 1;
    for (const cfgsnap::ScanRecord& record : records) {
        const browser::VendorNames names = browser::VendorNodeNames(browser::VendorId(record));
        IndexTreeModel::Item vendor =
            browser::FindOrAddVendor(tree, names.shortName, names.fullName, browser::VendorId(record));
        ASSERT_NE(vendor, nullptr);
        ASSERT_NE(browser::AddDevice(tree, vendor, record, page++), nullptr);
    }
}

TEST(IndexTree, VendorNames)
{
    struct Case {
        std::uint16_t vendorId;
        const char* shortName;
        const char* fullName;
        const char* idText;
    };
    const Case cases[] = {
        {0x8086, "Intel", "Intel Corporation", "0x8086"},
        {0x0E11, "Compaq", "Compaq", "0x0e11"},
        {0xBEEF, "Unknown", "", "0xbeef"},
        {0x0001, "Unknown", "", "0x0001"},
    };
    for (const Case& c : cases) {
        const browser::VendorNames names = browser::VendorNodeNames(c.vendorId);
        EXPECT_EQ(names.shortName, c.shortName);
        EXPECT_EQ(names.fullName, c.fullName);
        EXPECT_EQ(browser::VendorIdText(c.vendorId), c.idText);
    }
}

TEST(IndexTree, DeviceLabelsAndLines)
{
    struct Case {
        cfgsnap::ScanRecord record;
        const char* label;
        std::vector<std::string> details;
    };
    const Case cases[] = {
        // Description and a different chip name: the chip gets a line of its own.
        {makeRecord(0x8086, 0x1229, 0, 0x3A),
         "Fast Ethernet LAN Controller",
         {"Bus:Device:Function 0:26:1", "Device ID 0x1229", "Chip: 82557"}},
        // Only a chip name: it is the label, and no chip line follows.
        {makeRecord(0x0E11, 0x0001, 2, 0x23), "EISA Bridge", {"Bus:Device:Function 2:3:1", "Device ID 0x0001"}},
        // Only a description.
        {makeRecord(0x0E11, 0x1000), "Triflex/PCI CPU Bridge", {"Bus:Device:Function 0:0:0", "Device ID 0x1000"}},
        // A chip name equal to the description is not repeated.
        {makeRecord(0x1014, 0x0002), "MCA Bridge", {"Bus:Device:Function 0:0:0", "Device ID 0x0002"}},
        // An entry without names, and a pair the table does not list: the device identifier.
        {makeRecord(0x1023, 0x9750, 1, 0xE4), "9750", {"Bus:Device:Function 1:4:7", "Device ID 0x9750"}},
        {makeRecord(0x8086, 0x00AB), "00ab", {"Bus:Device:Function 0:0:0", "Device ID 0x00ab"}},
        {makeRecord(0xBEEF, 0xC0DE, 258, 0xFFFFFF1F), "c0de", {"Bus:Device:Function 258:31:0", "Device ID 0xc0de"}},
        // Bus numbers are unsigned: a driver may return them from 2^31 up.
        {makeRecord(0xBEEF, 0xC0DE, 0x80000000u, 0x21),
         "c0de",
         {"Bus:Device:Function 2147483648:1:1", "Device ID 0xc0de"}},
        {makeRecord(0xBEEF, 0xC0DE, 0xFFFFFFFFu, 0),
         "c0de",
         {"Bus:Device:Function 4294967295:0:0", "Device ID 0xc0de"}},
    };
    for (const Case& c : cases) {
        const browser::DeviceNodeTexts texts = browser::DeviceTexts(c.record);
        EXPECT_EQ(texts.label, c.label);
        EXPECT_EQ(texts.details, c.details) << c.label;
        // The tree makes as many lines as there are, before it makes any text.
        EXPECT_EQ(browser::DeviceDetailCount(c.record), c.details.size()) << c.label;
    }
}

TEST(IndexTree, VendorsMergeByShortNameInFirstFunctionOrder)
{
    MemoryTree tree;
    build(tree, {makeRecord(0x8086, 0x1229, 0, 0x08), makeRecord(0xBEEF, 0x0001, 0, 0x09),
                 makeRecord(0x8086, 0x7000, 0, 0x0A), makeRecord(0x0001, 0x0002, 1, 0x00)});
    const std::vector<std::string> expected = {
        "Intel",
        "  0x8086",
        "  Intel Corporation",
        "  Fast Ethernet LAN Controller [1]",
        "    Bus:Device:Function 0:8:0",
        "    Device ID 0x1229",
        "    Chip: 82557",
        "  PIIX3 ISA Bridge (Triton II) [3]",
        "    Bus:Device:Function 0:10:0",
        "    Device ID 0x7000",
        "    Chip: 82371SB",
        // Two vendors the table lacks share one node, with the first one's identifier.
        "Unknown",
        "  0xbeef",
        "  ",
        "  0001 [2]",
        "    Bus:Device:Function 0:9:0",
        "    Device ID 0x0001",
        "  0002 [4]",
        "    Bus:Device:Function 1:0:0",
        "    Device ID 0x0002",
    };
    EXPECT_EQ(tree.lines(), expected);
}

TEST(IndexTree, GotoFromEveryKindOfNode)
{
    MemoryTree tree;
    build(tree, {makeRecord(0x8086, 0x1229), makeRecord(0x0E11, 0x0001)});
    ASSERT_EQ(tree.top().size(), 2u);
    const MemoryTree::Node& intel = *tree.top()[0];
    const MemoryTree::Node& compaq = *tree.top()[1];
    ASSERT_EQ(intel.children.size(), 3u);
    ASSERT_EQ(compaq.children.size(), 3u);
    const MemoryTree::Node& nic = *intel.children[2];
    ASSERT_EQ(nic.children.size(), 3u);

    struct Case {
        const char* what;
        const MemoryTree::Node* selected;
        std::optional<std::uint32_t> page;
    };
    const Case cases[] = {
        {"nothing selected", nullptr, std::nullopt},
        {"vendor", &intel, std::nullopt},
        {"vendor identifier", intel.children[0], std::nullopt},
        {"vendor full name", intel.children[1], std::nullopt},
        {"device", &nic, 1},
        {"bus line", nic.children[0], 1},
        {"device identifier line", nic.children[1], 1},
        {"chip line", nic.children[2], 1},
        {"second vendor's device", compaq.children[2], 2},
        {"its bus line", compaq.children[2]->children[0], 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(browser::GotoTarget(tree, c.selected), c.page) << c.what;
}

TEST(IndexTree, ACopiedNodeBringsEveryNodeBelowItIndentedByItsDepth)
{
    MemoryTree tree;
    build(tree, {makeRecord(0x8086, 0x1229, 0, 0x27), makeRecord(0xBEEF, 0x0001)});
    ASSERT_EQ(tree.top().size(), 2u);
    const MemoryTree::Node& intel = *tree.top()[0];
    ASSERT_EQ(intel.children.size(), 3u);
    const MemoryTree::Node& nic = *intel.children[2];
    const struct {
        const char* what;
        IndexTreeModel::Item node;
        const char* text;
    } cases[] = {
        {"vendor", &intel,
         "Intel\n  0x8086\n  Intel Corporation\n  Fast Ethernet LAN Controller\n"
         "    Bus:Device:Function 0:7:1\n    Device ID 0x1229\n    Chip: 82557\n"},
        {"device", &nic,
         "Fast Ethernet LAN Controller\n  Bus:Device:Function 0:7:1\n  Device ID 0x1229\n  Chip: 82557\n"},
        {"detail line", nic.children[0], "Bus:Device:Function 0:7:1\n"},
        // An empty line stays a line: the full name of a vendor the table does not list.
        {"unknown vendor", tree.top()[1],
         "Unknown\n  0xbeef\n  \n  0001\n    Bus:Device:Function 0:0:0\n    Device ID 0x0001\n"},
        {"nothing", nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browser::CopiedBranch(tree, c.node), c.text) << c.what;
}

} // namespace
