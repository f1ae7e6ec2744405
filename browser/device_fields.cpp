// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/device_fields.h"

#include "browser/format_text.h"

#include "pciids/pci_tables.h"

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
    using enum FieldWidth;
    constexpr HeaderField first[] = {
        {1001, 0x00, Bits16}, {1002, 0x02, Bits16}, {1003, 0x04, Bits16}, {1004, 0x06, Bits16},
        {1005, 0x08, Bits8},  {1006, 0x09, Bits8},  {1007, 0x0A, Bits8},  {1008, 0x0B, Bits8},
        {1009, 0x0C, Bits8},  {1010, 0x0D, Bits8},  {1011, 0x0E, Bits8},  {1012, 0x0F, Bits8},
    };
    constexpr HeaderField rest[] = {
        {1013, 0x10, Bits32}, {1014, 0x14, Bits32}, {1015, 0x18, Bits32}, {1016, 0x1C, Bits32},
        {1017, 0x20, Bits32}, {1018, 0x24, Bits32}, {1019, 0x28, Bits32}, {1020, 0x2C, Bits16},
        {1021, 0x2E, Bits16}, {1028, 0x30, Bits32}, {1029, 0x34, Bits32}, {1030, 0x38, Bits32},
        {1022, 0x3C, Bits8},  {1023, 0x3D, Bits8},  {1024, 0x3E, Bits8},  {1025, 0x3F, Bits8},
    };
    static_assert(std::size(first) + 3 + std::size(rest) == kNumericFieldCount);

    std::array<NumericField, kNumericFieldCount> fields{};
    std::size_t n = 0;
    for (const HeaderField& field : first)
        fields[n++] = numeric(record, field, radix);
    // The address fields are shown with the 8-bit format; the bus number keeps all its 32 bits,
    // so a bus outside domain 0 still reads as its full number.
    const char* addressFormat = FieldFormat(Bits8, radix);
    fields[n++] = {1035, record.busNumber, addressFormat};
    fields[n++] = {1036, cfgsnap::DeviceNumber(record.slotNumber), addressFormat};
    fields[n++] = {1037, cfgsnap::FunctionNumber(record.slotNumber), addressFormat};
    for (const HeaderField& field : rest)
        fields[n++] = numeric(record, field, radix);
    return fields;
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
