// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/index_tree.h"

#include "browser/device_fields.h"
#include "browser/format_text.h"

#include "pciids/pci_tables.h"
#include "res/string_table.h"

namespace browser {

namespace {

std::string tableString(unsigned id)
{
    return std::string(res::FindString(id).value_or(std::string_view()));
}

} // namespace

VendorNames VendorNodeNames(std::uint16_t vendorId)
{
    VendorNames names;
    if (!pciids::LookupVendor(vendorId, names.shortName, names.fullName)) {
        names.shortName = tableString(117);
        names.fullName.clear();
    }
    return names;
}

std::string VendorIdText(std::uint16_t vendorId)
{
    return FormatText("0x%04x", static_cast<unsigned>(vendorId));
}

DeviceNodeTexts DeviceTexts(const cfgsnap::ScanRecord& record)
{
    const unsigned deviceId = DeviceId(record);
    std::string chipName;
    std::string description;
    // A pair the table does not list leaves both names empty, so it takes the label of an
    // entry without names: the device identifier.
    pciids::LookupDevice(VendorId(record), DeviceId(record), chipName, description);

    DeviceNodeTexts texts;
    if (!description.empty())
        texts.label = description;
    else if (!chipName.empty())
        texts.label = chipName;
    else
        texts.label = FormatText("%04x", deviceId);

    texts.details.push_back(FormatText(UnsignedConversions(tableString(118)), record.busNumber,
                                       cfgsnap::DeviceNumber(record.slotNumber),
                                       cfgsnap::FunctionNumber(record.slotNumber)));
    texts.details.push_back(FormatText(tableString(119), deviceId));
    if (!chipName.empty() && chipName != texts.label)
        texts.details.push_back(FormatText(tableString(120), chipName.c_str()));
    return texts;
}

std::size_t DeviceDetailCount(const cfgsnap::ScanRecord& record)
{
    constexpr std::size_t kAlwaysShown = 2; // bus, device and function; the device identifier
    std::string chipName;
    std::string description;
    pciids::LookupDevice(VendorId(record), DeviceId(record), chipName, description);
    // The chip name is a line of its own unless it is the label, which it is without a
    // description.
    const bool chipLine = !chipName.empty() && !description.empty() && chipName != description;
    return kAlwaysShown + (chipLine ? 1 : 0);
}

IndexTreeModel::Item FindOrAddVendor(IndexTreeModel& tree, const std::string& shortName, const std::string& fullName,
                                     std::uint16_t vendorId)
{
    for (IndexTreeModel::Item node = tree.firstChild(nullptr); node != nullptr; node = tree.nextSibling(node)) {
        if (tree.text(node) == shortName)
            return node;
    }
    IndexTreeModel::Item vendor = tree.append(shortName, nullptr);
    if (vendor == nullptr)
        return nullptr;
    tree.append(VendorIdText(vendorId), vendor);
    tree.append(fullName, vendor);
    return vendor;
}

IndexTreeModel::Item AddDevice(IndexTreeModel& tree, IndexTreeModel::Item vendor, const cfgsnap::ScanRecord& record,
                               std::uint32_t pageIndex)
{
    if (vendor == nullptr)
        return nullptr;
    const DeviceNodeTexts texts = DeviceTexts(record);
    IndexTreeModel::Item device = tree.append(texts.label, vendor);
    if (device == nullptr)
        return nullptr;
    tree.setData(device, pageIndex);
    for (const std::string& line : texts.details)
        tree.append(line, device);
    return device;
}

std::optional<std::uint32_t> GotoTarget(const IndexTreeModel& tree, IndexTreeModel::Item selected)
{
    for (IndexTreeModel::Item node = selected; node != nullptr; node = tree.parent(node)) {
        if (const std::uint32_t page = tree.data(node); page != 0)
            return page;
    }
    return std::nullopt;
}

} // namespace browser
