// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/device_fields.h"

#include "browser/format_text.h"

#include "pciids/pci_tables.h"

#include <span>

namespace browser {

namespace {

using cfgsnap::kConfigSpaceSize;

struct HeaderField {
    int controlId;
    std::size_t offset;
    FieldWidth width;
};

std::uint32_t headerValue(const cfgsnap::ScanRecord& record, const HeaderField& field)
{
    switch (field.width) {
    case FieldWidth::Bits8:
        return field.offset < kConfigSpaceSize ? record.configSpace[field.offset] : 0;
    case FieldWidth::Bits16:
        return ConfigWord(record, field.offset);
    case FieldWidth::Bits32:
        return ConfigDword(record, field.offset);
    }
    return 0;
}

// The header's numeric fields: those before the bus, device and function fields, and the rest.
constexpr HeaderField kFieldsBeforeAddress[] = {
    {1001, 0x00, FieldWidth::Bits16}, {1002, 0x02, FieldWidth::Bits16}, {1003, 0x04, FieldWidth::Bits16},
    {1004, 0x06, FieldWidth::Bits16}, {1005, 0x08, FieldWidth::Bits8},  {1006, 0x09, FieldWidth::Bits8},
    {1007, 0x0A, FieldWidth::Bits8},  {1008, 0x0B, FieldWidth::Bits8},  {1009, 0x0C, FieldWidth::Bits8},
    {1010, 0x0D, FieldWidth::Bits8},  {1011, 0x0E, FieldWidth::Bits8},  {1012, 0x0F, FieldWidth::Bits8},
};
constexpr HeaderField kFieldsAfterAddress[] = {
    {1013, 0x10, FieldWidth::Bits32}, {1014, 0x14, FieldWidth::Bits32}, {1015, 0x18, FieldWidth::Bits32},
    {1016, 0x1C, FieldWidth::Bits32}, {1017, 0x20, FieldWidth::Bits32}, {1018, 0x24, FieldWidth::Bits32},
    {1019, 0x28, FieldWidth::Bits32}, {1020, 0x2C, FieldWidth::Bits16}, {1021, 0x2E, FieldWidth::Bits16},
    {1028, 0x30, FieldWidth::Bits32}, {1029, 0x34, FieldWidth::Bits32}, {1030, 0x38, FieldWidth::Bits32},
    {1022, 0x3C, FieldWidth::Bits8},  {1023, 0x3D, FieldWidth::Bits8},  {1024, 0x3E, FieldWidth::Bits8},
    {1025, 0x3F, FieldWidth::Bits8},
};

NumericField numeric(const cfgsnap::ScanRecord& record, const HeaderField& field, Radix radix)
{
    return {field.controlId, headerValue(record, field), FieldFormat(field.width, radix)};
}

} // namespace

const char* FieldFormat(FieldWidth width, Radix radix)
{
    if (radix == Radix::Decimal)
        return "%u";
    switch (width) {
    case FieldWidth::Bits8:
        return "%02x";
    case FieldWidth::Bits16:
        return "%04x";
    case FieldWidth::Bits32:
        return "%08x";
    }
    return "%u";
}

std::uint16_t ConfigWord(const cfgsnap::ScanRecord& record, std::size_t offset)
{
    if (offset + 2 > kConfigSpaceSize)
        return 0;
    return static_cast<std::uint16_t>(record.configSpace[offset] | (record.configSpace[offset + 1] << 8));
}

std::uint32_t ConfigDword(const cfgsnap::ScanRecord& record, std::size_t offset)
{
    if (offset + 4 > kConfigSpaceSize)
        return 0;
    return static_cast<std::uint32_t>(record.configSpace[offset]) |
           static_cast<std::uint32_t>(record.configSpace[offset + 1]) << 8 |
           static_cast<std::uint32_t>(record.configSpace[offset + 2]) << 16 |
           static_cast<std::uint32_t>(record.configSpace[offset + 3]) << 24;
}

std::array<NumericField, kNumericFieldCount> NumericFields(const cfgsnap::ScanRecord& record, Radix radix)
{
    static_assert(std::size(kFieldsBeforeAddress) + 3 + std::size(kFieldsAfterAddress) == kNumericFieldCount);

    std::array<NumericField, kNumericFieldCount> fields{};
    std::size_t n = 0;
    for (const HeaderField& field : kFieldsBeforeAddress)
        fields[n++] = numeric(record, field, radix);
    // The address fields are shown with the 8-bit format; the bus number keeps all its 32 bits,
    // so a bus outside domain 0 still reads as its full number.
    const char* addressFormat = FieldFormat(FieldWidth::Bits8, radix);
    fields[n++] = {1035, record.busNumber, addressFormat};
    fields[n++] = {1036, cfgsnap::DeviceNumber(record.slotNumber), addressFormat};
    fields[n++] = {1037, cfgsnap::FunctionNumber(record.slotNumber), addressFormat};
    for (const HeaderField& field : kFieldsAfterAddress)
        fields[n++] = numeric(record, field, radix);
    return fields;
}

std::optional<HeaderPlace> HeaderFieldPlace(int controlId)
{
    for (const auto& fields :
         {std::span<const HeaderField>(kFieldsBeforeAddress), std::span<const HeaderField>(kFieldsAfterAddress)}) {
        for (const HeaderField& field : fields) {
            if (field.controlId != controlId)
                continue;
            const std::size_t size = field.width == FieldWidth::Bits8 ? 1 : field.width == FieldWidth::Bits16 ? 2 : 4;
            return HeaderPlace{field.offset, size};
        }
    }
    return std::nullopt;
}

NameField VendorField(const cfgsnap::ScanRecord& record)
{
    std::string shortName;
    std::string fullName;
    if (!pciids::LookupVendor(VendorId(record), shortName, fullName))
        return {};
    return {true, std::move(fullName)};
}

NameField ChipField(const cfgsnap::ScanRecord& record)
{
    std::string chipName;
    std::string description;
    if (!pciids::LookupDevice(VendorId(record), DeviceId(record), chipName, description))
        return {};
    if (chipName.empty() && description.empty())
        return {};
    if (chipName.empty())
        return {true, std::move(description)};
    if (description.empty())
        return {true, std::move(chipName)};
    return {true, FormatText("%s: %s", chipName.c_str(), description.c_str())};
}

std::array<std::uint32_t, kDumpValueCount> DumpValues(const cfgsnap::ScanRecord& record)
{
    std::array<std::uint32_t, kDumpValueCount> values{};
    for (std::size_t i = 0; i < kDumpValueCount; ++i)
        values[i] = ConfigDword(record, cfgsnap::kDeviceSpecificOffset + 4 * i);
    return values;
}

} // namespace browser
