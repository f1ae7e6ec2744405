// SPDX-License-Identifier: GPL-2.0-or-later
// Checks the device rows themselves, so that a change to the data or to the script that builds
// them cannot drift from what the program relies on.

#include "pciids/pci_tables.h"

#include "tests/pciids/expected_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using pciids::DeviceTable;
using Key = std::pair<std::uint16_t, std::uint16_t>;

static_assert(std::tuple_size_v<std::remove_const_t<decltype(DeviceTable)>> == 654);

Key keyOf(const pciids::DeviceEntry& row)
{
    return {row.vendorId, row.deviceId};
}

bool isEmpty(const char* text)
{
    return text[0] == '\0';
}

TEST(DeviceTable, EveryRowHasTextsWithinTheirLimits)
{
    for (std::size_t i = 0; i < DeviceTable.size(); ++i) {
        const auto& row = DeviceTable[i];
        ASSERT_NE(row.chipName, nullptr) << "row " << i;
        ASSERT_NE(row.description, nullptr) << "row " << i;
        EXPECT_LE(std::strlen(row.chipName), 19u) << "row " << i;
        EXPECT_LE(std::strlen(row.description), 39u) << "row " << i;
    }
}

TEST(DeviceTable, VendorGroupsAscendAndDevicesAscendExceptInThreePlaces)
{
    std::vector<std::uint16_t> groupOrder;
    std::vector<std::pair<Key, Key>> descents;
    for (std::size_t i = 0; i < DeviceTable.size(); ++i) {
        const auto& row = DeviceTable[i];
        if (groupOrder.empty() || groupOrder.back() != row.vendorId)
            groupOrder.push_back(row.vendorId);
        else if (row.deviceId < DeviceTable[i - 1].deviceId)
            descents.push_back({keyOf(DeviceTable[i - 1]), keyOf(row)});
    }
    // Strictly ascending group starts also mean that no vendor's rows are split in two.
    EXPECT_TRUE(std::adjacent_find(groupOrder.begin(), groupOrder.end(), std::greater_equal<>()) == groupOrder.end());
    const std::vector<std::pair<Key, Key>> expected = {
        {{0x1000, 0x000F}, {0x1000, 0x000C}},
        {{0x102B, 0x0D10}, {0x102B, 0x051F}},
        {{0x1112, 0x2340}, {0x1112, 0x2200}},
    };
    EXPECT_EQ(descents, expected);
}

TEST(DeviceTable, CoversVendorsThatAllHaveAVendorRow)
{
    std::map<std::uint16_t, std::size_t> groupSizes;
    for (const auto& row : DeviceTable)
        ++groupSizes[row.vendorId];
    EXPECT_EQ(groupSizes.size(), 153u);
    for (const auto& [vendorId, size] : groupSizes) {
        const bool listed = std::any_of(pciids::VendorTable.begin(), pciids::VendorTable.end(),
                                        [id = vendorId](const auto& v) { return v.vendorId == id; });
        EXPECT_TRUE(listed) << std::hex << vendorId;
    }

    std::vector<std::pair<std::size_t, std::uint16_t>> bySize;
    for (const auto& [vendorId, size] : groupSizes)
        bySize.push_back({size, vendorId});
    std::sort(bySize.rbegin(), bySize.rend());
    ASSERT_GE(bySize.size(), 4u);
    EXPECT_EQ(bySize[0], std::make_pair(std::size_t{62}, std::uint16_t{0x9004}));
    EXPECT_EQ(bySize[1], std::make_pair(std::size_t{36}, std::uint16_t{0x8086}));
    EXPECT_EQ(bySize[2], std::make_pair(std::size_t{34}, std::uint16_t{0x5333}));
    EXPECT_LT(bySize[3].first, 34u);
}

TEST(DeviceTable, EmptyTexts)
{
    std::size_t emptyChip = 0;
    std::size_t emptyDescription = 0;
    std::vector<Key> bothEmpty;
    for (const auto& row : DeviceTable) {
        emptyChip += isEmpty(row.chipName);
        emptyDescription += isEmpty(row.description);
        if (isEmpty(row.chipName) && isEmpty(row.description))
            bothEmpty.push_back(keyOf(row));
    }
    EXPECT_EQ(emptyChip, 152u);
    EXPECT_EQ(emptyDescription, 42u);
    const std::vector<Key> expected = {
        {0x1023, 0x9750}, {0x1025, 0x5215}, {0x1050, 0x0940}, {0x1191, 0x0004}, {0xD4D4, 0x0601}};
    EXPECT_EQ(bothEmpty, expected);
}

TEST(DeviceTable, OnlyTheListedPairsRepeatAndTheirRowsStandWhereExpected)
{
    std::map<Key, std::vector<std::size_t>> positions;
    for (std::size_t i = 0; i < DeviceTable.size(); ++i)
        positions[keyOf(DeviceTable[i])].push_back(i);
    EXPECT_EQ(positions.size(), 630u);

    std::set<Key> repeated;
    for (const auto& [key, at] : positions) {
        if (at.size() > 1)
            repeated.insert(key);
    }
    std::set<Key> expected;
    for (const auto& device : pciids_test::repeatedDevices()) {
        const Key key{device.vendorId, device.deviceId};
        expected.insert(key);
        std::vector<std::size_t> at;
        for (const auto& row : device.rows) {
            at.push_back(row.position);
            const auto& actual = DeviceTable[row.position];
            EXPECT_EQ(keyOf(actual), key) << "row " << row.position;
            EXPECT_EQ(std::string_view(actual.chipName), row.chipName) << "row " << row.position;
            EXPECT_EQ(std::string_view(actual.description), row.description) << "row " << row.position;
        }
        EXPECT_EQ(positions[key], at) << std::hex << device.vendorId << ":" << device.deviceId;
    }
    EXPECT_EQ(repeated, expected);
}

struct Row {
    std::uint16_t vendorId;
    std::uint16_t deviceId;
    std::string_view chipName;
    std::string_view description;
};

TEST(DeviceTable, FirstAndLastRows)
{
    const std::pair<std::size_t, Row> cases[] = {
        {0, {0x0E11, 0x0001, "EISA Bridge", ""}},
        {1, {0x0E11, 0x0002, "ISA Bridge", ""}},
        {2, {0x0E11, 0x1000, "", "Triflex/PCI CPU Bridge"}},
        {651, {0xEDD8, 0xA099, "Stingray", "2000PV GUI Accelerator"}},
        {652, {0xEDD8, 0xA0A1, "ark2000mt", "64-bit GUI accelerator w/DCI playback"}},
        {653, {0xFFFF, 0x0140, "BAD Buslogic BT-946", ""}},
    };
    for (const auto& [position, expected] : cases) {
        const auto& row = DeviceTable[position];
        EXPECT_EQ(keyOf(row), Key(expected.vendorId, expected.deviceId)) << "row " << position;
        EXPECT_EQ(std::string_view(row.chipName), expected.chipName) << "row " << position;
        EXPECT_EQ(std::string_view(row.description), expected.description) << "row " << position;
    }
}

TEST(DeviceTable, PlaceholdersBlanksAndCutTextsAreKept)
{
    struct Case {
        std::uint16_t vendorId;
        std::uint16_t deviceId;
        std::string_view chipName;
        std::optional<std::string_view> description; // none: only the chip name is fixed
    };
    const Case cases[] = {
        {0x109E, 0x8230, "?", "?"},
        {0x102B, 0x051B, "'subsysDevice $102B", std::nullopt},
        {0x10AD, 0x0103, "sl82c103", " PCI-ide mode 4.5 Cntrlr"},
        {0x0E11, 0xAE43, "", "ProLiant Integrated Netelligent 10/100 "},
    };
    for (const Case& c : cases) {
        const auto row = std::find_if(DeviceTable.begin(), DeviceTable.end(),
                                      [&](const auto& r) { return keyOf(r) == Key(c.vendorId, c.deviceId); });
        ASSERT_NE(row, DeviceTable.end()) << std::hex << c.vendorId << ":" << c.deviceId;
        EXPECT_EQ(std::string_view(row->chipName), c.chipName);
        if (c.description) {
            EXPECT_EQ(std::string_view(row->description), *c.description);
        }
    }
}

} // namespace
