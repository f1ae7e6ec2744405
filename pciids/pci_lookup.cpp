// SPDX-License-Identifier: GPL-2.0-or-later
#include "pciids/pci_tables.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace pciids {
namespace {

// The first row with the key must win even where rows repeat a key or stand out of order. A
// plain scan from the first row gives that, but a sheet of thousands of functions asks several
// times a function, so each table is searched through an index built once: its keys sorted, each
// with the position of the first row that has it.
template <typename Key, typename Table, typename KeyOf> class FirstRowIndex {
public:
    FirstRowIndex(const Table& table, KeyOf keyOf)
    {
        m_entries.reserve(table.size());
        for (std::size_t row = 0; row < table.size(); ++row)
            m_entries.emplace_back(keyOf(table[row]), row);
        // Stable: of the rows that share a key, the first in table order comes first.
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry& a, const Entry& b) { return a.first < b.first; });
        m_entries.erase(std::unique(m_entries.begin(), m_entries.end(),
                                    [](const Entry& a, const Entry& b) { return a.first == b.first; }),
                        m_entries.end());
    }

    // The position of the first row with `key`, or nothing.
    [[nodiscard]] const std::pair<Key, std::size_t>* find(Key key) const
    {
        const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                            [](const Entry& entry, Key wanted) { return entry.first < wanted; });
        return found != m_entries.end() && found->first == key ? &*found : nullptr;
    }

private:
    using Entry = std::pair<Key, std::size_t>;
    std::vector<Entry> m_entries;
};

std::uint32_t DeviceKey(std::uint16_t vendorId, std::uint16_t deviceId)
{
    return static_cast<std::uint32_t>(vendorId) << 16 | deviceId;
}

const auto& VendorIndex()
{
    static const auto index = [] {
        const auto keyOf = [](const VendorEntry& row) { return row.vendorId; };
        return FirstRowIndex<std::uint16_t, decltype(VendorTable), decltype(keyOf)>(VendorTable, keyOf);
    }();
    return index;
}

const auto& DeviceIndex()
{
    static const auto index = [] {
        const auto keyOf = [](const DeviceEntry& row) { return DeviceKey(row.vendorId, row.deviceId); };
        return FirstRowIndex<std::uint32_t, decltype(DeviceTable), decltype(keyOf)>(DeviceTable, keyOf);
    }();
    return index;
}

} // namespace

win32::BOOL LookupVendor(std::uint16_t vendorId, std::string& shortName, std::string& fullName)
{
    const auto* found = VendorIndex().find(vendorId);
    if (found == nullptr)
        return win32::FALSE;
    const VendorEntry& row = VendorTable[found->second];
    shortName = row.shortName;
    fullName = row.fullName;
    return win32::TRUE;
}

win32::BOOL LookupDevice(std::uint16_t vendorId, std::uint16_t deviceId, std::string& chipName,
                         std::string& description)
{
    const auto* found = DeviceIndex().find(DeviceKey(vendorId, deviceId));
    if (found == nullptr)
        return win32::FALSE;
    const DeviceEntry& row = DeviceTable[found->second];
    chipName = row.chipName;
    description = row.description;
    return win32::TRUE;
}

} // namespace pciids
