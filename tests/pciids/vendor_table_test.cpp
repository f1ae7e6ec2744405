// SPDX-License-Identifier: GPL-2.0-or-later
// Checks the vendor rows themselves, so that a change to the data or to the script that builds
// them cannot drift from what the program relies on.

#include "pciids/pci_tables.h"

#include "tests/pciids/expected_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

using pciids::VendorTable;

static_assert(std::tuple_size_v<std::remove_const_t<decltype(VendorTable)>> == 779);

TEST(VendorTable, EveryRowHasTextsWithinTheirLimits)
{
    for (std::size_t i = 0; i < VendorTable.size(); ++i) {
        const auto& row = VendorTable[i];
        ASSERT_NE(row.shortName, nullptr) << "row " << i;
        ASSERT_NE(row.fullName, nullptr) << "row " << i;
        EXPECT_LE(std::strlen(row.shortName), 19u) << "row " << i;
        EXPECT_LE(std::strlen(row.fullName), 39u) << "row " << i;
        EXPECT_GT(std::strlen(row.fullName), 0u) << "row " << i;
        EXPECT_NE(row.vendorId, 0x0000) << "row " << i;
    }
}

TEST(VendorTable, AscendsExceptForTheAvidRow)
{
    std::vector<std::size_t> descents;
    for (std::size_t i = 1; i < VendorTable.size(); ++i) {
        if (VendorTable[i].vendorId < VendorTable[i - 1].vendorId)
            descents.push_back(i);
    }
    EXPECT_EQ(descents, std::vector<std::size_t>{502});
    EXPECT_EQ(VendorTable[501].vendorId, 0x11FF);
    EXPECT_STREQ(VendorTable[501].fullName, "Scion Corp");
    EXPECT_EQ(VendorTable[502].vendorId, 0x11AF);
    EXPECT_EQ(VendorTable[503].vendorId, 0x1200);
    EXPECT_STREQ(VendorTable[503].fullName, "CSS Corp");
}

TEST(VendorTable, OnlyFourIdsRepeatAndTheirRowsStandWhereExpected)
{
    std::map<std::uint16_t, std::vector<std::size_t>> positions;
    for (std::size_t i = 0; i < VendorTable.size(); ++i)
        positions[VendorTable[i].vendorId].push_back(i);
    EXPECT_EQ(positions.size(), 775u);

    std::set<std::uint16_t> repeated;
    for (const auto& [id, at] : positions) {
        if (at.size() > 1)
            repeated.insert(id);
    }
    std::set<std::uint16_t> expected;
    for (const auto& vendor : pciids_test::repeatedVendors()) {
        expected.insert(vendor.vendorId);
        std::vector<std::size_t> at;
        for (const auto& row : vendor.rows) {
            at.push_back(row.position);
            const auto& actual = VendorTable[row.position];
            EXPECT_EQ(actual.vendorId, vendor.vendorId) << "row " << row.position;
            EXPECT_EQ(std::string_view(actual.shortName), row.shortName) << "row " << row.position;
            EXPECT_EQ(std::string_view(actual.fullName), row.fullName) << "row " << row.position;
        }
        EXPECT_EQ(positions[vendor.vendorId], at) << std::hex << vendor.vendorId;
    }
    EXPECT_EQ(repeated, expected);
}

TEST(VendorTable, OnlyTwoRowsHaveAnEmptyShortName)
{
    std::vector<std::size_t> empty;
    for (std::size_t i = 0; i < VendorTable.size(); ++i) {
        if (VendorTable[i].shortName[0] == '\0')
            empty.push_back(i);
    }
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_EQ(VendorTable[empty[0]].vendorId, 0x4594);
    EXPECT_STREQ(VendorTable[empty[0]].fullName, "Cogetec Informatique Inc.");
    EXPECT_EQ(empty[1], 766u);
}

TEST(VendorTable, FirstAndLastRows)
{
    struct Case {
        std::size_t position;
        std::uint16_t vendorId;
        std::string_view shortName;
        std::string_view fullName;
    };
    const Case cases[] = {
        {0, 0x003D, "Lockheed Martin", "Lockheed Martin Corp"},
        {1, 0x0E11, "Compaq", "Compaq"},
        {2, 0x1000, "SYM", "Symbios Logic Inc."},
        {776, 0xE159, "Tiger Jet", "Tiger Jet Network Inc"},
        {777, 0xEDD8, "ARC", "ARC Logic"},
        {778, 0xFFFF, "BAD!", "ILLEGITIMATE VENDOR ID"},
    };
    for (const Case& c : cases) {
        const auto& row = VendorTable[c.position];
        EXPECT_EQ(row.vendorId, c.vendorId) << "row " << c.position;
        EXPECT_EQ(std::string_view(row.shortName), c.shortName) << "row " << c.position;
        EXPECT_EQ(std::string_view(row.fullName), c.fullName) << "row " << c.position;
    }
}

TEST(VendorTable, TextsAreKeptByteForByte)
{
    struct Case {
        std::uint16_t vendorId;
        std::string_view shortName;
        std::string_view fullName;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {0x10B8, "Standard", "Standard Microsystems "},              // trailing blank
        {0x1058, "E&TR", "Electronics & Teleccommunication Resear"}, // cut by the list at 39
        {0x6374, "C4T", "c't Magazin f\x81r Computertechnik"sv},     // code page 437 u-umlaut
    };
    for (const Case& c : cases) {
        const auto row = std::find_if(VendorTable.begin(), VendorTable.end(),
                                      [&](const auto& r) { return r.vendorId == c.vendorId; });
        ASSERT_NE(row, VendorTable.end()) << std::hex << c.vendorId;
        EXPECT_EQ(std::string_view(row->shortName), c.shortName);
        EXPECT_EQ(std::string_view(row->fullName), c.fullName);
    }
}

} // namespace
