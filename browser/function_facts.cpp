// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/function_facts.h"

#include "browser/device_fields.h"
#include "browser/index_tree.h"
#include "browser/system_id_names.h"
#include "browser/system_id_names_index.h"

namespace browser {

namespace {

// The revision, then the class code's programming interface, subclass and class.
constexpr std::size_t kRevisionOffset = 0x08;
// A device node's detail lines: its address, its identifier, then its chip name if any.
constexpr std::size_t kChipNameLine = 2;

} // namespace

FunctionFacts FactsOf(const cfgsnap::ScanRecord& record, const SystemIdNames* names, NamesById& known,
                      const SystemIdIndex* index)
{
    FunctionFacts facts;
    facts.busNumber = record.busNumber;
    facts.device = static_cast<std::uint8_t>(cfgsnap::DeviceNumber(record.slotNumber));
    facts.function = static_cast<std::uint8_t>(cfgsnap::FunctionNumber(record.slotNumber));
    facts.vendorId = VendorId(record);
    facts.deviceId = DeviceId(record);
    facts.classCode = ConfigDword(record, kRevisionOffset) >> 8;

    const std::uint32_t id = std::uint32_t{facts.vendorId} << 16 | facts.deviceId;
    if (const auto found = known.find(id); found != known.end()) {
        facts.names = found->second;
        return facts;
    }
    const VendorNames vendor = VendorNodeNames(facts.vendorId);
    AddName(facts.names, vendor.shortName);
    AddName(facts.names, vendor.fullName);
    // The device's label and chip name; its address line is no name.
    const DeviceNodeTexts device = DeviceTexts(record);
    AddName(facts.names, device.label);
    if (device.details.size() > kChipNameLine)
        AddName(facts.names, device.details[kChipNameLine]);
    if (index != nullptr) {
        if (const std::optional<std::string_view> name = index->vendor(facts.vendorId))
            AddName(facts.names, *name);
        if (const std::optional<std::string_view> name = index->device(facts.vendorId, facts.deviceId))
            AddName(facts.names, *name);
    } else if (names != nullptr) {
        if (const std::optional<std::string> name = names->vendor(facts.vendorId))
            AddName(facts.names, *name);
        if (const std::optional<std::string> name = names->device(facts.vendorId, facts.deviceId))
            AddName(facts.names, *name);
    }
    known.emplace(id, facts.names);
    return facts;
}

} // namespace browser
