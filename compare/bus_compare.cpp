// SPDX-License-Identifier: GPL-2.0-or-later
#include "compare/bus_compare.h"

#include "decode/pci_registers.h"

#include <algorithm>
#include <unordered_map>

namespace compare {
namespace {

std::uint64_t AddressKey(const decode::FunctionAddress& address)
{
    return std::uint64_t{address.domain} << 16 | std::uint64_t{address.bus & 0xFF} << 8 |
           std::uint64_t{address.device & 0x1F} << 3 | (address.function & 0x7);
}

std::uint16_t Word(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    if (offset + 2 > bytes.size())
        return 0;
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

struct Ids {
    std::uint16_t vendor;
    std::uint16_t device;
    std::uint16_t subsystemVendor;
    std::uint16_t subsystem;

    [[nodiscard]] std::uint64_t key() const
    {
        return std::uint64_t{vendor} << 48 | std::uint64_t{device} << 32 | std::uint64_t{subsystemVendor} << 16 |
               subsystem;
    }
};

// A device's header holds its subsystem IDs; a bridge's header has none, and counts as 0000.
Ids IdsOf(const BusFunction& function)
{
    const std::vector<std::uint8_t>& bytes = function.bytes;
    Ids ids{Word(bytes, decode::reg::kVendorId), Word(bytes, decode::reg::kDeviceId), 0, 0};
    const bool device = bytes.size() > decode::reg::kHeaderType &&
                        (bytes[decode::reg::kHeaderType] & decode::reg::kLayoutMask) == decode::reg::kLayoutDevice;
    if (device) {
        ids.subsystemVendor = Word(bytes, decode::reg::kSubsystemVendor);
        ids.subsystem = Word(bytes, decode::reg::kSubsystemId);
    }
    return ids;
}

bool AnyOutsideDomainZero(const std::vector<BusFunction>& bus)
{
    return std::any_of(bus.begin(), bus.end(), [](const BusFunction& f) { return f.address.domain != 0; });
}

} // namespace

Comparison CompareBuses(const std::vector<BusFunction>& a, const std::vector<BusFunction>& b)
{
    Comparison result;
    result.withDomain = AnyOutsideDomainZero(a) || AnyOutsideDomainZero(b);

    std::unordered_map<std::uint64_t, std::size_t> byAddress;
    byAddress.reserve(b.size());
    for (std::size_t j = 0; j < b.size(); ++j)
        byAddress.emplace(AddressKey(b[j].address), j);

    struct Pair {
        std::size_t a;
        std::size_t b;
        bool moved;
    };
    std::vector<Pair> pairs;
    pairs.reserve(std::min(a.size(), b.size()));
    std::vector<bool> pairedB(b.size(), false);
    std::vector<std::size_t> leftA;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto found = byAddress.find(AddressKey(a[i].address));
        if (found == byAddress.end() || pairedB[found->second]) {
            leftA.push_back(i);
            continue;
        }
        pairedB[found->second] = true;
        pairs.push_back({i, found->second, false});
    }
    std::vector<std::size_t> leftB;
    for (std::size_t j = 0; j < b.size(); ++j) {
        if (!pairedB[j])
            leftB.push_back(j);
    }

    // What is left pairs by IDs where exactly one function on each side has them.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> idsA;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> idsB;
    for (const std::size_t i : leftA)
        idsA[IdsOf(a[i]).key()].push_back(i);
    for (const std::size_t j : leftB)
        idsB[IdsOf(b[j]).key()].push_back(j);
    std::vector<bool> movedB(b.size(), false);
    std::unordered_map<std::uint64_t, bool> told;
    for (const std::size_t i : leftA) {
        const Ids ids = IdsOf(a[i]);
        const auto other = idsB.find(ids.key());
        if (other == idsB.end()) {
            result.onlyInA.push_back(i);
            continue;
        }
        const std::vector<std::size_t>& same = idsA[ids.key()];
        if (same.size() == 1 && other->second.size() == 1) {
            movedB[other->second.front()] = true;
            pairs.push_back({i, other->second.front(), true});
            continue;
        }
        result.onlyInA.push_back(i);
        if (!told[ids.key()]) {
            told[ids.key()] = true;
            result.unpaired.push_back(
                {ids.vendor, ids.device, ids.subsystemVendor, ids.subsystem, same.size(), other->second.size()});
        }
    }
    for (const std::size_t j : leftB) {
        if (!movedB[j])
            result.onlyInB.push_back(j);
    }

    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.a < y.a; });
    for (const Pair& pair : pairs) {
        std::vector<Change> changes = CompareFunction(a[pair.a].bytes, b[pair.b].bytes);
        if (pair.moved || !changes.empty())
            result.functions.push_back({pair.a, pair.b, pair.moved, std::move(changes)});
    }
    return result;
}

} // namespace compare
