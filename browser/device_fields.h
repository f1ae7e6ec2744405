// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the device page shows for one scan record, worked out without windows: the texts of the
// two name fields, the 31 numeric fields with their formats, and the 48 values of the dump.

#include "cfgsnap/cfgsnap_ioctl.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace browser {

enum class Radix { Hexadecimal, Decimal };

enum class FieldWidth { Bits8, Bits16, Bits32 };

// "%02x", "%04x" or "%08x" by width in hexadecimal, "%u" for every width in decimal.
[[nodiscard]] const char* FieldFormat(FieldWidth width, Radix radix);

// One numeric field: its control, its value zero-extended to 32 bits and the format to show it in.
struct NumericField {
    int controlId;
    std::uint32_t value;
    const char* format;
};

inline constexpr std::size_t kNumericFieldCount = 31;

// The fields in the order the page sets them: the header registers 0x00-0x0F, bus, device and
// function, the base addresses, CIS, subsystem, ROM base, the two reserved registers and the
// interrupt and timing bytes. Every header is read in the type-0 layout whatever its type says.
[[nodiscard]] std::array<NumericField, kNumericFieldCount> NumericFields(const cfgsnap::ScanRecord& record,
                                                                         Radix radix);

// Where a header field's value lies in configuration space; nothing for the bus, device and
// function fields and for a control that is no numeric field.
struct HeaderPlace {
    std::size_t offset;
    std::size_t size; // in bytes
};
[[nodiscard]] std::optional<HeaderPlace> HeaderFieldPlace(int controlId);

// A name field: shown or hidden, and the text to set (nothing: keep the text it has).
struct NameField {
    bool shown = false;
    std::optional<std::string> text;
};

// The vendor's full name, hidden for a vendor the table does not list.
[[nodiscard]] NameField VendorField(const cfgsnap::ScanRecord& record);

// The chip's name and description ("%s: %s" when both are known, either alone otherwise), hidden
// for a pair the table does not list or lists without names.
[[nodiscard]] NameField ChipField(const cfgsnap::ScanRecord& record);

inline constexpr std::size_t kDumpValueCount = 48;

// The device-specific bytes 0x40-0xFF as little-endian 32-bit values, in ascending order.
[[nodiscard]] std::array<std::uint32_t, kDumpValueCount> DumpValues(const cfgsnap::ScanRecord& record);

// Little-endian header values, the byte at the lower offset the less significant. `offset` must
// leave room for the value inside configuration space.
[[nodiscard]] std::uint16_t ConfigWord(const cfgsnap::ScanRecord& record, std::size_t offset);
[[nodiscard]] std::uint32_t ConfigDword(const cfgsnap::ScanRecord& record, std::size_t offset);

[[nodiscard]] inline std::uint16_t VendorId(const cfgsnap::ScanRecord& record)
{
    return ConfigWord(record, 0x00);
}
[[nodiscard]] inline std::uint16_t DeviceId(const cfgsnap::ScanRecord& record)
{
    return ConfigWord(record, 0x02);
}

} // namespace browser
