// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/index_explain.h"

#include "browser/device_fields.h"
#include "browser/explain_support.h"
#include "browser/index_tree.h"
#include "browser/system_id_names.h"
#include "browser/system_id_names_index.h"

#include "pciids/pci_tables.h"

#include <algorithm>

namespace browser {

using explain::AddLine;

namespace {

void addTodaysName(std::string& text, const std::optional<std::string>& name)
{
    if (name)
        AddLine(text, "Today's name (system PCI ID list): " + *name);
}

std::optional<std::string> builtInVendor(std::uint16_t vendorId)
{
    std::string shortName;
    std::string fullName;
    if (!pciids::LookupVendor(vendorId, shortName, fullName))
        return std::nullopt;
    return fullName;
}

bool builtInDevice(const cfgsnap::ScanRecord& record)
{
    std::string chipName;
    std::string description;
    return pciids::LookupDevice(VendorId(record), DeviceId(record), chipName, description) != 0;
}

std::string pageTitle(const cfgsnap::ScanRecord& record)
{
    return FormatText("%u:%u:%u", record.busNumber, cfgsnap::DeviceNumber(record.slotNumber),
                      cfgsnap::FunctionNumber(record.slotNumber));
}

} // namespace

std::optional<std::string> TodaysDeviceLabel(const cfgsnap::ScanRecord& record, const SystemIdNames* names)
{
    if (names == nullptr || builtInDevice(record))
        return std::nullopt;
    const std::optional<std::string> name = names->device(VendorId(record), DeviceId(record));
    if (!name)
        return std::nullopt;
    return FormatText("%04x ", static_cast<unsigned>(DeviceId(record))) + *name;
}

std::optional<std::string> TodaysDeviceLabelOf(const cfgsnap::ScanRecord& record, const SystemIdIndex* names)
{
    if (names == nullptr || builtInDevice(record))
        return std::nullopt;
    const std::optional<std::string_view> name = names->device(VendorId(record), DeviceId(record));
    if (!name)
        return std::nullopt;
    return FormatText("%04x ", static_cast<unsigned>(DeviceId(record))).append(*name);
}

VendorNodeExplanations ExplainVendorNode(const std::vector<const cfgsnap::ScanRecord*>& records,
                                         const SystemIdNames* names)
{
    VendorNodeExplanations texts;
    if (records.empty())
        return texts;
    std::vector<std::uint16_t> vendors;
    for (const cfgsnap::ScanRecord* record : records) {
        if (std::find(vendors.begin(), vendors.end(), VendorId(*record)) == vendors.end())
            vendors.push_back(VendorId(*record));
    }
    const std::uint16_t first = vendors.front();
    const std::optional<std::string> builtIn = builtInVendor(first);

    if (builtIn) {
        texts.node = "Functions of the vendors with this short name in the built-in table:";
    } else {
        texts.node = "Functions of the vendors the built-in table does not list:";
    }
    for (const std::uint16_t vendor : vendors) {
        std::string line = FormatText("  vendor 0x%04x", static_cast<unsigned>(vendor));
        if (const std::optional<std::string> name = builtInVendor(vendor))
            line += ", built-in name " + *name;
        if (names != nullptr) {
            if (const std::optional<std::string> today = names->vendor(vendor))
                line += ", today's name (system PCI ID list) " + *today;
        }
        AddLine(texts.node, line);
    }

    texts.identifier = FormatText("Vendor ID 0x%04x, of the first function filed here.", static_cast<unsigned>(first));
    if (names != nullptr)
        addTodaysName(texts.identifier, names->vendor(first));

    if (builtIn) {
        texts.fullName = FormatText("The built-in full name of vendor 0x%04x.", static_cast<unsigned>(first));
    } else {
        texts.fullName =
            FormatText("Empty: the built-in table has no name for vendor 0x%04x.", static_cast<unsigned>(first));
    }
    if (names != nullptr)
        addTodaysName(texts.fullName, names->vendor(first));
    return texts;
}

DeviceNodeExplanations ExplainDeviceNode(const cfgsnap::ScanRecord& record, const SystemIdNames* names)
{
    const unsigned vendor = VendorId(record);
    const unsigned device = DeviceId(record);
    const std::optional<std::string> today =
        names != nullptr ? names->device(VendorId(record), DeviceId(record)) : std::nullopt;
    DeviceNodeExplanations texts;
    texts.node = FormatText("Device 0x%04x of vendor 0x%04x; Goto opens its page, %s.", device, vendor,
                            pageTitle(record).c_str());
    const NameField chip = ChipField(record);
    if (chip.shown && chip.text)
        AddLine(texts.node, "Built-in name: " + *chip.text);
    else if (builtInDevice(record))
        AddLine(texts.node, "The built-in table lists this device without a name.");
    else
        AddLine(texts.node, "The built-in table does not list this device.");
    addTodaysName(texts.node, today);

    texts.details.push_back(FormatText("The function's address: bus %u, device %u, function %u; its page's tab reads "
                                       "%s.",
                                       static_cast<unsigned>(record.busNumber),
                                       cfgsnap::DeviceNumber(record.slotNumber),
                                       cfgsnap::FunctionNumber(record.slotNumber), pageTitle(record).c_str()));
    std::string identifier = FormatText("Device ID 0x%04x, chosen by vendor 0x%04x.", device, vendor);
    addTodaysName(identifier, today);
    texts.details.push_back(identifier);
    texts.details.push_back("The chip's name in the built-in table.");
    return texts;
}

} // namespace browser
