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

cfgsnap::ScanRecord at(std::uint32_t busNumber, unsigned device, unsigned function, unsigned layout = 0)
{
    cfgsnap::ScanRecord record = functionOn(busNumber, layout);
    record.slotNumber = cfgsnap::MakeSlotNumber(device, function);
    return record;
}

using Routing = std::optional<decode::VirtualFunctionRouting>;

struct SriovCase {
    const char* what;
    std::vector<cfgsnap::ScanRecord> records;
    std::vector<Routing> routing;                             // each record's SR-IOV, if any
    std::vector<std::optional<std::size_t>> physicalFunction; // where each record sits
};

TEST(ConnectionPlaces, EachVirtualFunctionGoesUnderThePhysicalFunctionWhoseRoutingReachesIt)
{
    const decode::VirtualFunctionRouting dualPort{0x80, 2, 2};
    const std::vector<SriovCase> cases{
        {"two ports with interleaved functions: 2:10.0 and 2:10.2 are port 0's, 2:10.1 and 2:10.3 port 1's",
         {at(2, 0, 0), at(2, 0, 1), at(2, 16, 0), at(2, 16, 1), at(2, 16, 2), at(2, 16, 3)},
         {dualPort, decode::VirtualFunctionRouting{0x80, 2, 2}},
         {std::nullopt, std::nullopt, 0, 1, 0, 1}},
        {"only the enabled count: a third function at the stride is not one",
         {at(2, 0, 0), at(2, 16, 0), at(2, 16, 2), at(2, 16, 4)},
         {dualPort},
         {std::nullopt, 0, 0, std::nullopt}},
        {"the offset carries into the next bus", // 3:00.2 + 0xfe = 4:00.0
         {at(3, 0, 2), at(4, 0, 0), at(4, 0, 1), at(3, 31, 7)},
         {decode::VirtualFunctionRouting{0xfe, 1, 2}},
         {std::nullopt, 0, 0, std::nullopt}},
        {"listed before their physical function",
         {at(5, 1, 0), at(5, 1, 1), at(5, 0, 0)},
         {std::nullopt, std::nullopt, decode::VirtualFunctionRouting{8, 1, 2}},
         {2, 2, std::nullopt}},
        {"in the physical function's own domain only",
         {at(256 + 2, 0, 0), at(2, 16, 0), at(256 + 2, 16, 0)},
         {dualPort},
         {std::nullopt, std::nullopt, 0}},
        {"a bridge at the routing ID is no virtual function",
         {at(2, 0, 0), at(2, 16, 0, 1)},
         {dualPort},
         {std::nullopt, std::nullopt}},
        {"a physical function never goes under another one that reaches it",
         {at(6, 0, 0), at(6, 0, 1)},
         {decode::VirtualFunctionRouting{1, 1, 1}, decode::VirtualFunctionRouting{0xffff, 1, 1}},
         {std::nullopt, std::nullopt}},
        {"a function two physical functions reach goes under the first",
         {at(7, 0, 0), at(7, 0, 1), at(7, 2, 0)},
         {decode::VirtualFunctionRouting{0x10, 1, 1}, decode::VirtualFunctionRouting{0x0f, 1, 1}},
         {std::nullopt, std::nullopt, 0}},
        {"no routing ID past the last one: the count stops at ff:1f.7",
         {at(0xff, 31, 6), at(0xff, 31, 7), at(0, 0, 0)},
         {decode::VirtualFunctionRouting{1, 1, 0xffff}},
         {std::nullopt, 0, std::nullopt}},
        {"a stride of 0 reaches the first one alone",
         {at(8, 0, 0), at(8, 1, 0)},
         {decode::VirtualFunctionRouting{8, 0, 0xffff}},
         {std::nullopt, 0}},
        {"an offset of 0 names the physical function itself",
         {at(9, 0, 0)},
         {decode::VirtualFunctionRouting{0, 1, 4}},
         {std::nullopt}},
        {"without routing facts nothing moves", {at(2, 0, 0), at(2, 16, 0)}, {}, {std::nullopt, std::nullopt}},
    };
    for (const SriovCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<const cfgsnap::ScanRecord*> records;
        for (const cfgsnap::ScanRecord& record : c.records)
            records.push_back(&record);
        const std::vector<browser::ConnectionPlace> places = browser::ConnectionPlaces(records, c.routing);
        ASSERT_EQ(places.size(), c.records.size());
        for (std::size_t i = 0; i < places.size(); ++i)
            EXPECT_EQ(places[i].physicalFunction, c.physicalFunction[i]) << "record " << i;
    }
}

TEST(ConnectionPlaces, AVirtualFunctionKeepsItsBridgeForWhoeverAsks)
{
    const std::vector<cfgsnap::ScanRecord> bus{functionOn(0, 1, 2, 2), at(2, 0, 0), at(2, 16, 0)};
    const std::vector<const cfgsnap::ScanRecord*> records{&bus[0], &bus[1], &bus[2]};
    const std::vector<browser::ConnectionPlace> places =
        browser::ConnectionPlaces(records, {std::nullopt, decode::VirtualFunctionRouting{0x80, 2, 1}});
    EXPECT_EQ(places[1].bridge, 0u);
    EXPECT_EQ(places[2].bridge, 0u);
    EXPECT_EQ(places[2].physicalFunction, 1u);
}

TEST(ConnectionPlaces, RootNodesReadAsDomainAndBus)
{
    EXPECT_EQ(browser::RootNodeText(0), "[0000:00]");
    EXPECT_EQ(browser::RootNodeText(0x1f), "[0000:1f]");
    EXPECT_EQ(browser::RootNodeText(256 * 0x10 + 0xab), "[0010:ab]");
}

} // namespace
