// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/index_tree_connection.h"

#include "browser/format_text.h"

#include "decode/pci_registers.h"

#include <array>
#include <map>
#include <unordered_map>

namespace browser {

namespace {

constexpr std::uint32_t kBusesPerDomain = 256;
constexpr std::uint32_t kLastRoutingId = 0xFFFF;

struct Leads {
    unsigned secondary = 0;
    unsigned subordinate = 0;
};

// The buses a bridge leads to; nothing for a function that is no bridge, or a bridge whose
// numbers are not set up to lead below its own bus.
std::optional<Leads> leadsOf(const cfgsnap::ScanRecord& record)
{
    const unsigned layout = record.configSpace[decode::reg::kHeaderType] & decode::reg::kLayoutMask;
    if (layout != decode::reg::kLayoutBridge && layout != decode::reg::kLayoutCardbus)
        return std::nullopt;
    // Both layouts keep primary, secondary and subordinate bus numbers at the same offsets.
    static_assert(decode::reg::kPrimaryBus == decode::reg::kCardbusPrimaryBus);
    const unsigned secondary = record.configSpace[decode::reg::kPrimaryBus + 1];
    const unsigned subordinate = record.configSpace[decode::reg::kPrimaryBus + 2];
    const unsigned own = record.busNumber % kBusesPerDomain;
    if (secondary <= own || subordinate < secondary)
        return std::nullopt;
    return Leads{secondary, subordinate};
}

// For each bus of one domain, the bridge that leads to it most closely: the one with the
// highest secondary bus, then the narrowest range, then the first.
using BusBridges = std::array<std::optional<std::size_t>, kBusesPerDomain>;

bool isDevice(const cfgsnap::ScanRecord& record)
{
    return (record.configSpace[decode::reg::kHeaderType] & decode::reg::kLayoutMask) == decode::reg::kLayoutDevice;
}

// A function's domain and routing ID as one key.
std::uint64_t routingKey(std::uint32_t domain, std::uint32_t routingId)
{
    return static_cast<std::uint64_t>(domain) << 16 | routingId;
}

std::uint32_t routingIdOf(const cfgsnap::ScanRecord& record)
{
    return decode::RoutingId(record.busNumber % kBusesPerDomain, cfgsnap::DeviceNumber(record.slotNumber),
                             cfgsnap::FunctionNumber(record.slotNumber));
}

void placeVirtualFunctions(const std::vector<const cfgsnap::ScanRecord*>& records,
                           const std::vector<std::optional<decode::VirtualFunctionRouting>>& virtualFunctions,
                           std::vector<ConnectionPlace>& places)
{
    const auto physical = [&](std::size_t i) {
        return i < virtualFunctions.size() && virtualFunctions[i].has_value() && isDevice(*records[i]);
    };
    std::unordered_map<std::uint64_t, std::size_t> candidates;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (isDevice(*records[i]) && !physical(i))
            candidates.emplace(routingKey(records[i]->busNumber / kBusesPerDomain, routingIdOf(*records[i])), i);
    }
    if (candidates.empty())
        return;
    for (std::size_t pf = 0; pf < records.size(); ++pf) {
        if (!physical(pf))
            continue;
        const decode::VirtualFunctionRouting& routing = *virtualFunctions[pf];
        const std::uint32_t domain = records[pf]->busNumber / kBusesPerDomain;
        const std::uint32_t first = routingIdOf(*records[pf]) + routing.firstOffset;
        for (std::uint32_t n = 0; n < routing.count; ++n) {
            const std::uint32_t id = first + n * routing.stride;
            if (id > kLastRoutingId)
                break;
            const auto found = candidates.find(routingKey(domain, id));
            if (found != candidates.end() && !places[found->second].physicalFunction)
                places[found->second].physicalFunction = pf;
            // Without a stride every further function would answer at the first one's ID.
            if (routing.stride == 0)
                break;
        }
    }
}

} // namespace

std::vector<ConnectionPlace>
ConnectionPlaces(const std::vector<const cfgsnap::ScanRecord*>& records,
                 const std::vector<std::optional<decode::VirtualFunctionRouting>>& virtualFunctions)
{
    std::map<std::uint32_t, BusBridges> domains;
    std::vector<std::optional<Leads>> leads(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        leads[i] = leadsOf(*records[i]);
        if (!leads[i])
            continue;
        BusBridges& buses = domains[records[i]->busNumber / kBusesPerDomain];
        for (unsigned bus = leads[i]->secondary; bus <= leads[i]->subordinate; ++bus) {
            std::optional<std::size_t>& best = buses[bus];
            const bool closer =
                !best || leads[*best]->secondary < leads[i]->secondary ||
                (leads[*best]->secondary == leads[i]->secondary && leads[*best]->subordinate > leads[i]->subordinate);
            if (closer)
                best = i;
        }
    }
    std::vector<ConnectionPlace> places(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::uint32_t busNumber = records[i]->busNumber;
        const auto domain = domains.find(busNumber / kBusesPerDomain);
        if (domain != domains.end())
            places[i].bridge = domain->second[busNumber % kBusesPerDomain];
        places[i].rootBus = busNumber;
    }
    placeVirtualFunctions(records, virtualFunctions, places);
    return places;
}

std::string RootNodeText(std::uint32_t busNumber)
{
    return FormatText("[%04x:%02x]", static_cast<unsigned>(busNumber / kBusesPerDomain),
                      static_cast<unsigned>(busNumber % kBusesPerDomain));
}

} // namespace browser
