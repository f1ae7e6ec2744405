// SPDX-License-Identifier: GPL-2.0-or-later
#include "pciids/pci_tables.h"

namespace pciids {

// Plain scans from the first row: the tables are small, and the first row with the key must win
// even where rows repeat a key or stand out of order.

win32::BOOL LookupVendor(std::uint16_t vendorId, std::string& shortName, std::string& fullName)
{
    for (const VendorEntry& row : VendorTable) {
        if (row.vendorId == vendorId) {
            shortName = row.shortName;
            fullName = row.fullName;
            return win32::TRUE;
        }
    }
    return win32::FALSE;
}

win32::BOOL LookupDevice(std::uint16_t vendorId, std::uint16_t deviceId, std::string& chipName,
                         std::string& description)
{
    for (const DeviceEntry& row : DeviceTable) {
        if (row.vendorId == vendorId && row.deviceId == deviceId) {
            chipName = row.chipName;
            description = row.description;
            return win32::TRUE;
        }
    }
    return win32::FALSE;
}

} // namespace pciids
