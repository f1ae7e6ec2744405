// SPDX-License-Identifier: GPL-2.0-or-later
// Structures that name who made the function or what it is: the serial number and the two
// kinds of vendor-specific structure.
#include "decode/extended_family.h"

#include "decode/register_builder.h"

namespace decode::ext {
namespace {

constexpr std::size_t kSerialLow = 0x04; // 64 bits, the low dword first
constexpr std::size_t kSerialSize = 8;

constexpr std::size_t kVendorHeader = 0x04; // ID in 0-15, revision in 16-19, length in 20-31

constexpr std::size_t kDesignatedHeader1 = 0x04; // vendor in 0-15, revision 16-19, length 20-31
// Then 16 bits at 0x08: the structure's ID.
constexpr std::size_t kDesignatedHeaderSize = 6;
constexpr std::uint16_t kCxlVendor = 0x1E98;
constexpr std::size_t kCxlSmallest = 16; // lspci reads no CXL structure shorter than this

} // namespace

void DecodeSerialNumber(Context& c)
{
    // lspci writes the number on the capability's own line, most significant byte first.
    RegisterBuilder serial(c.view, c.node, "", c.at(kSerialLow), kSerialSize);
    std::string text;
    for (int byte = 7; byte >= 0; --byte) {
        text += Hex(serial.bits(8 * byte, 8 * byte + 7), 2);
        if (byte)
            text += '-';
    }
    serial.field("Device Serial Number", 0, 63, text);
}

void DecodeVendorSpecific(Context& c)
{
    RegisterBuilder(c.view, c.node, "", c.at(kVendorHeader), 4)
        .hex("ID", 0, 15, 4, '=')
        .number("Rev", 16, 19, '=')
        .hex("Len", 20, 31, 3, '=');
    // What follows the header is the vendor's own: kept as bytes.
    KeepBytes(c);
}

void DecodeDesignatedVendorSpecific(Context& c)
{
    // lspci writes both header words on the capability's own line: one register of the two.
    RegisterBuilder header(c.view, c.node, "", c.at(kDesignatedHeader1), kDesignatedHeaderSize);
    header.hex("Vendor", 0, 15, 4, '=').hex("ID", 32, 47, 4, '=').number("Rev", 16, 19, '=').number("Len", 20, 31, '=');
    // Of the designated structures, CXL's are decoded; the others keep their bytes.
    if (header.read() && header.bits(0, 15) == kCxlVendor && header.bits(20, 31) >= kCxlSmallest)
        DecodeCxlStructure(c, static_cast<std::uint16_t>(header.bits(32, 47)),
                           static_cast<unsigned>(header.bits(16, 19)), static_cast<std::size_t>(header.bits(20, 31)));
    else
        KeepBytes(c);
}

} // namespace decode::ext
