// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// libpci's own dump method as a second reader of well-formed saved buses: what it gives for a
// real dump is what our reader must give. Only for files that libpci reads without error, since
// its error hook ends the process.

#include "cfgsnap/cfgsnap_ioctl.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

extern "C" {
#include <pci/pci.h>
}

namespace cfgsnaptest {

inline std::vector<cfgsnap::ScanRecord> ReadWithLibpci(const std::string& path)
{
    struct Closer {
        void operator()(pci_access* access) const { pci_cleanup(access); }
    };
    std::unique_ptr<pci_access, Closer> access(pci_alloc());
    access->method = PCI_ACCESS_DUMP;
    pci_set_param(access.get(), const_cast<char*>("dump.name"), const_cast<char*>(path.c_str()));
    pci_init(access.get());
    pci_scan_bus(access.get());

    struct Entry {
        std::tuple<int, int, int, int> address;
        cfgsnap::ScanRecord record;
    };
    std::vector<Entry> entries;
    for (pci_dev* device = access->devices; device != nullptr; device = device->next) {
        Entry entry{{device->domain, device->bus, device->dev, device->func}, {}};
        // As much of the first 256 bytes as the dump gives: all, a CardBus header, or the header.
        for (int size : {256, 128, 64}) {
            if (pci_read_block(device, 0, entry.record.configSpace, size))
                break;
            std::memset(entry.record.configSpace, 0, sizeof entry.record.configSpace);
        }
        entry.record.slotNumber = cfgsnap::MakeSlotNumber(device->dev, device->func);
        entry.record.busNumber = static_cast<std::uint32_t>(device->domain) * 256u + device->bus;
        entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.address < b.address; });
    std::vector<cfgsnap::ScanRecord> records;
    for (const Entry& entry : entries)
        records.push_back(entry.record);
    return records;
}

} // namespace cfgsnaptest
