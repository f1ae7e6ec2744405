// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/index_tree_connection.h"

#include "browser/format_text.h"

#include "decode/pci_registers.h"

#include <array>
#include <map>

namespace browser {

namespace {

constexpr std::uint32_t kBusesPerDomain = 256;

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

} // namespace

std::vector<ConnectionPlace> ConnectionPlaces(const std::vector<const cfgsnap::ScanRecord*>& records)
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
    return places;
}

std::string RootNodeText(std::uint32_t busNumber)
{
    return FormatText("[%04x:%02x]", static_cast<unsigned>(busNumber / kBusesPerDomain),
                      static_cast<unsigned>(busNumber % kBusesPerDomain));
}

} // namespace browser
