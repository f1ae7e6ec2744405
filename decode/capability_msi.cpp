// SPDX-License-Identifier: GPL-2.0-or-later
// MSI and MSI-X: how many vectors a function asks for and has, and where its messages go
// (MSI) or where its vector table and pending bits lie (MSI-X).
#include "decode/standard_family.h"

#include "decode/register_builder.h"

namespace decode::std_cap {
namespace {

// MSI, from the structure's start (PCI_MSI_*).
constexpr std::size_t kMsiFlags = 0x02;   // 16 bits
constexpr std::size_t kMsiAddress = 0x04; // 32 bits, or 64 with bit 7 of the flags
constexpr std::size_t kMsiData32 = 0x08;  // 16 bits
constexpr std::size_t kMsiData64 = 0x0C;
constexpr std::size_t kMsiMaskAfterData = 4; // mask and pending bits follow the data's dword
constexpr unsigned kMsi64Bit = 7;
constexpr unsigned kMsiMaskable = 8;

// MSI-X (PCI_MSIX_*).
constexpr std::size_t kMsixFlags = 0x02; // 16 bits
constexpr std::size_t kMsixTable = 0x04; // 32 bits: BAR indicator in 0-2, offset above
constexpr std::size_t kMsixPba = 0x08;   // 32 bits, the same layout

void barOffset(RegisterBuilder& reg)
{
    reg.number("BAR", 0, 2, '=')
        .field("offset", 3, 31, FormatText("%08x", static_cast<unsigned>(reg.value() & ~7u)), '=');
}

} // namespace

void DecodeMsi(Context& c)
{
    c.node.name = "MSI";
    RegisterBuilder line(c.view, c.node, "", c.at(kMsiFlags), 2);
    line.flag("Enable", 0)
        .field("Count", 1, 6, FormatText("%u/%u", 1u << line.bits(4, 6), 1u << line.bits(1, 3)), '=')
        .flag("Maskable", kMsiMaskable)
        .flag("64bit", kMsi64Bit);
    if (!line.read())
        return;
    const bool wide = line.bit(kMsi64Bit);
    const unsigned addressBytes = wide ? 8 : 4;
    const unsigned digits = wide ? 16 : 8;
    RegisterBuilder address(c.view, c.node, "Address", c.at(kMsiAddress), addressBytes);
    address.field("", 0, addressBytes * 8 - 1,
                  FormatText("%0*llx", digits, static_cast<unsigned long long>(address.value())));
    const std::size_t dataAt = wide ? kMsiData64 : kMsiData32;
    RegisterBuilder data(c.view, c.node, "Data", c.at(dataAt), 2);
    data.hex("", 0, 15, 4);
    if (!line.bit(kMsiMaskable))
        return;
    RegisterBuilder mask(c.view, c.node, "Masking", c.at(dataAt + kMsiMaskAfterData), 4);
    mask.hex("", 0, 31, 8);
    RegisterBuilder pending(c.view, c.node, "Pending", c.at(dataAt + kMsiMaskAfterData + 4), 4);
    pending.hex("", 0, 31, 8);
}

void DecodeMsiX(Context& c)
{
    c.node.name = "MSI-X";
    RegisterBuilder line(c.view, c.node, "", c.at(kMsixFlags), 2);
    line.flag("Enable", 15).field("Count", 0, 10, std::to_string(line.bits(0, 10) + 1), '=').flag("Masked", 14);
    RegisterBuilder table(c.view, c.node, "Vector table", c.at(kMsixTable), 4);
    barOffset(table);
    RegisterBuilder pba(c.view, c.node, "PBA", c.at(kMsixPba), 4);
    barOffset(pba);
}

} // namespace decode::std_cap
