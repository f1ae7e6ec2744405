// SPDX-License-Identifier: GPL-2.0-or-later
#include "pciids/pci_tables.h"

#include "tests/pciids/expected_rows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// Outputs start out holding something, so that a lookup that forgets to assign an empty text,
// or that touches the outputs on a miss, shows.
constexpr std::string_view kFirstBefore = "caller's first text";
constexpr std::string_view kSecondBefore = "caller's second text";

struct VendorCase {
    std::uint16_t vendorId;
    std::string_view shortName;
    std::string_view fullName;
};

TEST(LookupVendor, ReturnsTheFirstRowWithTheId)
{
    std::vector<VendorCase> cases = {
        {0xFFFF, "BAD!", "ILLEGITIMATE VENDOR ID"},
        {0x003D, "Lockheed Martin", "Lockheed Martin Corp"},
        {0xEDD8, "ARC", "ARC Logic"},
        {0x10B8, "Standard", "Standard Microsystems "},
        {0x6374, "C4T", "c't Magazin f\x81r Computertechnik"sv},
    };
    for (const auto& vendor : pciids_test::repeatedVendors())
        cases.push_back({vendor.vendorId, vendor.rows[0].shortName, vendor.rows[0].fullName});

    for (const VendorCase& c : cases) {
        std::string shortName(kFirstBefore);
        std::string fullName(kSecondBefore);
        EXPECT_EQ(pciids::LookupVendor(c.vendorId, shortName, fullName), win32::TRUE) << std::hex << c.vendorId;
        EXPECT_EQ(shortName, c.shortName) << std::hex << c.vendorId;
        EXPECT_EQ(fullName, c.fullName) << std::hex << c.vendorId;
    }
}

TEST(LookupVendor, AMissLeavesBothOutputsAsTheyWere)
{
    for (const std::uint16_t vendorId : {0x0000, 0x0001, 0xFFFE}) {
        std::string shortName(kFirstBefore);
        std::string fullName(kSecondBefore);
        EXPECT_EQ(pciids::LookupVendor(vendorId, shortName, fullName), win32::FALSE) << std::hex << vendorId;
        EXPECT_EQ(shortName, kFirstBefore);
        EXPECT_EQ(fullName, kSecondBefore);
    }
}

TEST(LookupVendor, EveryIdResolvesToItsFirstRow)
{
    for (std::size_t i = 0; i < pciids::VendorTable.size(); ++i) {
        const auto& row = pciids::VendorTable[i];
        std::size_t first = 0;
        while (pciids::VendorTable[first].vendorId != row.vendorId)
            ++first;
        std::string shortName(kFirstBefore);
        std::string fullName(kSecondBefore);
        ASSERT_EQ(pciids::LookupVendor(row.vendorId, shortName, fullName), win32::TRUE) << "row " << i;
        EXPECT_EQ(shortName, pciids::VendorTable[first].shortName) << "row " << i;
        EXPECT_EQ(fullName, pciids::VendorTable[first].fullName) << "row " << i;
    }
}

struct DeviceCase {
    std::uint16_t vendorId;
    std::uint16_t deviceId;
    std::string_view chipName;
    std::string_view description;
};

TEST(LookupDevice, ReturnsTheFirstRowWithThePair)
{
    std::vector<DeviceCase> cases = {
        {0xFFFF, 0x0140, "BAD Buslogic BT-946", ""},    {0x0E11, 0x0001, "EISA Bridge", ""},
        {0x0E11, 0x1000, "", "Triflex/PCI CPU Bridge"}, {0xD4D4, 0x0601, "", ""},
        {0x1000, 0x000F, "53C875", "Ultra-Wide SCSI"},  {0x109E, 0x8230, "?", "?"},
    };
    for (const auto& device : pciids_test::repeatedDevices())
        cases.push_back({device.vendorId, device.deviceId, device.rows[0].chipName, device.rows[0].description});

    for (const DeviceCase& c : cases) {
        std::string chipName(kFirstBefore);
        std::string description(kSecondBefore);
        EXPECT_EQ(pciids::LookupDevice(c.vendorId, c.deviceId, chipName, description), win32::TRUE)
            << std::hex << c.vendorId << ":" << c.deviceId;
        EXPECT_EQ(chipName, c.chipName) << std::hex << c.vendorId << ":" << c.deviceId;
        EXPECT_EQ(description, c.description) << std::hex << c.vendorId << ":" << c.deviceId;
    }
}

TEST(LookupDevice, AMissLeavesBothOutputsAsTheyWere)
{
    struct Miss {
        std::uint16_t vendorId;
        std::uint16_t deviceId;
    };
    const Miss misses[] = {
        {0xFFFF, 0xFFFF}, // the vendor has a row, the device has none
        {0x0000, 0x0000},
        {0x8086, 0x000C}, // a device id that only 0x1000 has
        {0x000C, 0x1000}, // the pair the other way round
    };
    for (const Miss& m : misses) {
        std::string chipName(kFirstBefore);
        std::string description(kSecondBefore);
        EXPECT_EQ(pciids::LookupDevice(m.vendorId, m.deviceId, chipName, description), win32::FALSE)
            << std::hex << m.vendorId << ":" << m.deviceId;
        EXPECT_EQ(chipName, kFirstBefore);
        EXPECT_EQ(description, kSecondBefore);
    }
}

TEST(LookupDevice, EveryPairResolvesToItsFirstRow)
{
    for (std::size_t i = 0; i < pciids::DeviceTable.size(); ++i) {
        const auto& row = pciids::DeviceTable[i];
        std::size_t first = 0;
        while (pciids::DeviceTable[first].vendorId != row.vendorId ||
               pciids::DeviceTable[first].deviceId != row.deviceId)
            ++first;
        std::string chipName(kFirstBefore);
        std::string description(kSecondBefore);
        ASSERT_EQ(pciids::LookupDevice(row.vendorId, row.deviceId, chipName, description), win32::TRUE) << "row " << i;
        EXPECT_EQ(chipName, pciids::DeviceTable[first].chipName) << "row " << i;
        EXPECT_EQ(description, pciids::DeviceTable[first].description) << "row " << i;
    }
}

// Every ID, in the table or not, answers as a scan from the first row would.
TEST(LookupVendor, EveryIdAnswersAsAScanFromTheFirstRow)
{
    for (std::uint32_t id = 0; id <= 0xFFFF; ++id) {
        const auto vendorId = static_cast<std::uint16_t>(id);
        const auto scanned = std::find_if(pciids::VendorTable.begin(), pciids::VendorTable.end(),
                                          [&](const auto& row) { return row.vendorId == vendorId; });
        std::string shortName(kFirstBefore);
        std::string fullName(kSecondBefore);
        const bool found = pciids::LookupVendor(vendorId, shortName, fullName) == win32::TRUE;
        ASSERT_EQ(found, scanned != pciids::VendorTable.end()) << "vendor " << id;
        EXPECT_EQ(shortName, found ? scanned->shortName : kFirstBefore) << "vendor " << id;
        EXPECT_EQ(fullName, found ? scanned->fullName : kSecondBefore) << "vendor " << id;
    }
}

// Pairs beside those of the table, and a table vendor's IDs paired with another's devices.
TEST(LookupDevice, PairsNearTheTablesAnswerAsAScanFromTheFirstRow)
{
    for (const auto& row : pciids::DeviceTable) {
        for (int vendorStep : {-1, 0, 1}) {
            for (int deviceStep : {-1, 0, 1}) {
                const auto vendorId = static_cast<std::uint16_t>(row.vendorId + vendorStep);
                const auto deviceId = static_cast<std::uint16_t>(row.deviceId + deviceStep);
                const auto scanned =
                    std::find_if(pciids::DeviceTable.begin(), pciids::DeviceTable.end(), [&](const auto& other) {
                        return other.vendorId == vendorId && other.deviceId == deviceId;
                    });
                std::string chipName(kFirstBefore);
                std::string description(kSecondBefore);
                const bool found = pciids::LookupDevice(vendorId, deviceId, chipName, description) == win32::TRUE;
                ASSERT_EQ(found, scanned != pciids::DeviceTable.end()) << vendorId << ":" << deviceId;
                EXPECT_EQ(chipName, found ? scanned->chipName : kFirstBefore) << vendorId << ":" << deviceId;
                EXPECT_EQ(description, found ? scanned->description : kSecondBefore) << vendorId << ":" << deviceId;
            }
        }
    }
}

} // namespace
