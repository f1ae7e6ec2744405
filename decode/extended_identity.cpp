// SPDX-License-Identifier: GPL-2.0-or-later
// Structures that name who made the function or what it is: the serial number and the two
// kinds of vendor-specific structure.
#include "decode/extended_family.h"

#include "decode/register_builder.h"

#include <array>
#include <initializer_list>

namespace decode::ext {
namespace {

constexpr std::size_t kSerialLow = 0x04; // 64 bits, the low dword first
constexpr std::size_t kSerialSize = 8;

constexpr std::size_t kVendorHeader = 0x04; // ID in 0-15, revision in 16-19, length in 20-31

constexpr std::size_t kDesignatedHeader1 = 0x04; // vendor in 0-15, revision 16-19, length 20-31
constexpr std::size_t kDesignatedHeader2 = 0x08; // 16 bits: the structure's ID
constexpr std::uint16_t kCxlVendor = 0x1E98;
constexpr std::uint16_t kCxlDevice = 0x0000;
constexpr std::size_t kCxlDeviceLength = 0x38;
constexpr std::size_t kCxlCapability = 0x0A; // 16 bits each
constexpr std::size_t kCxlControl = 0x0C;
constexpr std::size_t kCxlStatus = 0x0E;
constexpr std::size_t kCxlStatus2 = 0x12;
constexpr std::size_t kCxlCapability2 = 0x16;
constexpr std::size_t kCxlRanges = 0x18; // two, each size high, size low, base high, base low
constexpr std::size_t kCxlRangeSize = 0x10;
constexpr unsigned kCxlRangeCount = 2;
constexpr std::uint64_t kCxlRangeMask = ~std::uint64_t{0x0FFFFFFF}; // ranges are in 256 MB units
constexpr std::uint64_t kCxlCacheUnitNone = 0;
constexpr std::uint64_t kCxlCacheUnit64K = 1;
constexpr std::uint64_t kCxlCacheUnit1M = 2;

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

namespace {

std::string Word(std::initializer_list<const char*> words, std::uint64_t code)
{
    if (code < words.size())
        return *(words.begin() + code);
    return "??" + std::to_string(code);
}

void CxlCacheSize(Context& c)
{
    RegisterBuilder reg(c.view, c.node, "Cache Size", c.at(kCxlCapability2), 2);
    const std::uint64_t unit = reg.bits(0, 3);
    const std::uint64_t size = reg.bits(8, 15);
    // lspci joins "Not Reported" with a space and a size with a colon.
    if (unit == kCxlCacheUnitNone)
        reg.field("Cache Size", 0, 15, "Not Reported");
    else if (unit == kCxlCacheUnit64K)
        reg.field("Cache Size", 0, 15, Hex(size << 16, 8), ':');
    else if (unit == kCxlCacheUnit1M)
        reg.field("Cache Size", 0, 15, Hex(size << 20, 8), ':');
    else
        reg.field("Cache Size", 0, 15, std::to_string(size) + " of unknown unit size (" + std::to_string(unit) + ")",
                  ':');
}

void CxlRange(Context& c, unsigned index)
{
    const std::size_t at = c.at(kCxlRanges + kCxlRangeSize * index);
    if (!c.view.has(at, kCxlRangeSize)) {
        c.node.cutOff = true;
        return;
    }
    static constexpr std::array<const char*, kCxlRangeCount> kLabels{"Range1", "Range2"};
    const char* label = kLabels[index];
    const std::uint64_t size = (std::uint64_t{c.view.u32(at)} << 32 | c.view.u32(at + 4)) & kCxlRangeMask;
    const std::uint64_t base = std::uint64_t{c.view.u32(at + 8)} << 32 | c.view.u32(at + 12);
    static constexpr std::array<unsigned, 8> kInterleave{0, 256, 4096, 512, 1024, 2048, 8192, 16384};
    RegisterBuilder reg(c.view, c.node, label, at + 4, 4);
    const std::uint64_t interleave = reg.bits(8, 12);
    reg.field(label, 28, 31, Hex(base, 16) + "-" + Hex(base + size - 1, 16), ':')
        .flag("Valid", 0)
        .flag("Active", 1)
        .field("Type", 2, 4, Word({"Volatile", "Non-volatile", "CDAT"}, reg.bits(2, 4)), '=')
        .field("Class", 5, 7, Word({"DRAM", "Storage", "CDAT"}, reg.bits(5, 7)), '=')
        .field("interleave", 8, 12,
               interleave < kInterleave.size() ? std::to_string(kInterleave[interleave])
                                               : "??" + std::to_string(interleave),
               '=')
        .field("timeout", 13, 15, std::to_string(1U << (reg.bits(13, 15) * 2)) + "s", '=');
}

void DecodeCxlDevice(Context& c)
{
    RegisterBuilder(c.view, c.node, "CXLCap", c.at(kCxlCapability), 2)
        .flag("Cache", 0)
        .flag("IO", 1)
        .flag("Mem", 2)
        .flag("Mem HW Init", 3)
        .number("HDMCount", 4, 5)
        .flag("Viral", 14);
    RegisterBuilder(c.view, c.node, "CXLCtl", c.at(kCxlControl), 2)
        .flag("Cache", 0)
        .flag("IO", 1)
        .flag("Mem", 2)
        .number("Cache SF Cov", 3, 7)
        .number("Cache SF Gran", 8, 10)
        .flag("Cache Clean", 11)
        .flag("Viral", 14);
    RegisterBuilder(c.view, c.node, "CXLSta", c.at(kCxlStatus), 2).flag("Viral", 14);
    RegisterBuilder(c.view, c.node, "CXLSta2", c.at(kCxlStatus2), 2)
        .flag("ResetComplete", 1)
        .flag("ResetError", 2)
        .flag("PMComplete", 15);
    CxlCacheSize(c);
    for (unsigned range = 0; range < kCxlRangeCount; ++range)
        CxlRange(c, range);
}

} // namespace

void DecodeDesignatedVendorSpecific(Context& c)
{
    RegisterBuilder header(c.view, c.node, "", c.at(kDesignatedHeader1), 4);
    header.hex("Vendor", 0, 15, 4, '=').number("Rev", 16, 19, '=').number("Len", 20, 31, '=');
    RegisterBuilder id(c.view, c.node, "", c.at(kDesignatedHeader2), 2);
    id.hex("ID", 0, 15, 4, '=');
    // Of the designated structures, only the CXL device's registers are decoded; the others
    // keep their bytes.
    const bool cxlDevice = header.read() && id.read() && header.bits(0, 15) == kCxlVendor && id.value() == kCxlDevice &&
                           header.bits(16, 19) >= 1 && header.bits(20, 31) >= kCxlDeviceLength;
    if (cxlDevice)
        DecodeCxlDevice(c);
    else
        KeepBytes(c);
}

} // namespace decode::ext
