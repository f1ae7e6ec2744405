// SPDX-License-Identifier: GPL-2.0-or-later
// Where a function sits by connection, worked out from the bridges' bus numbers alone.

#include "browser/index_tree_connection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

cfgsnap::ScanRecord functionOn(std::uint32_t busNumber, unsigned layout = 0, unsigned secondary = 0,
                               unsigned subordinate = 0)
{
    cfgsnap::ScanRecord record;
    std::memset(&record, 0, sizeof record);
    record.busNumber = busNumber;
    record.configSpace[0x0e] = static_cast<std::uint8_t>(layout);
    record.configSpace[0x19] = static_cast<std::uint8_t>(secondary);
    record.configSpace[0x1a] = static_cast<std::uint8_t>(subordinate);
    return record;
}

struct Case {
    const char* what;
    std::vector<cfgsnap::ScanRecord> records;
    std::vector<std::optional<std::size_t>> bridges; // each record's bridge
};

TEST(ConnectionPlaces, EachFunctionGoesUnderTheInnermostBridgeThatLeadsToItsBus)
{
    const std::vector<Case> cases{
        {"nested ranges: the innermost wins, in any order",
         {functionOn(3), functionOn(1, 1, 2, 3), functionOn(0, 1, 1, 3), functionOn(2, 1, 3, 3)},
         {3, 2, std::nullopt, 1}},
        {"the same secondary bus: the narrower range",
         {functionOn(0, 1, 1, 8), functionOn(0, 1, 1, 2), functionOn(1)},
         {std::nullopt, std::nullopt, 1}},
        {"a bridge whose secondary bus is not above its own leads nowhere",
         {functionOn(4, 1, 4, 9), functionOn(5, 1, 2, 6), functionOn(4)},
         {std::nullopt, std::nullopt, std::nullopt}},
        {"a subordinate below the secondary bus leads nowhere",
         {functionOn(0, 1, 5, 4), functionOn(5)},
         {std::nullopt, std::nullopt}},
        {"CardBus bridges lead too; the multi-function bit does not matter",
         {functionOn(0, 0x82, 6, 6), functionOn(6), functionOn(0, 0x81, 7, 7), functionOn(7)},
         {std::nullopt, 0, std::nullopt, 2}},
        {"a bridge leads only within its own domain",
         {functionOn(0, 1, 1, 1), functionOn(257), functionOn(1)},
         {std::nullopt, std::nullopt, 0}},
        {"a device header is no bridge, whatever its bytes",
         {functionOn(0, 0, 1, 1), functionOn(1)},
         {std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<const cfgsnap::ScanRecord*> records;
        for (const cfgsnap::ScanRecord& record : c.records)
            records.push_back(&record);
        const std::vector<browser::ConnectionPlace> places = browser::ConnectionPlaces(records);
        ASSERT_EQ(places.size(), c.records.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].bridge, c.bridges[i]) << "record " << i;
            if (!places[i].bridge) {
                EXPECT_EQ(places[i].rootBus, c.records[i].busNumber) << "record " << i;
            }
        }
    }
}

TEST(ConnectionPlaces, RootNodesReadAsDomainAndBus)
{
    EXPECT_EQ(browser::RootNodeText(0), "[0000:00]");
    EXPECT_EQ(browser::RootNodeText(0x1f), "[0000:1f]");
    EXPECT_EQ(browser::RootNodeText(256 * 0x10 + 0xab), "[0010:ab]");
}

} // namespace
