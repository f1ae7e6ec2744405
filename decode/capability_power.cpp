// SPDX-License-Identifier: GPL-2.0-or-later
// Power Management: what the function can do (its capabilities register, shown as lspci's
// "Flags"), the state it is in and, for a PCI-to-PCI bridge, what its secondary bus does then.
#include "decode/standard_family.h"

#include "decode/register_builder.h"

#include <array>

namespace decode::std_cap {
namespace {

constexpr std::size_t kCapabilities = 0x02; // 16 bits (PCI_PM_PMC)
constexpr std::size_t kControl = 0x04;      // 16 bits (PCI_PM_CTRL)
constexpr std::size_t kBridge = 0x06;       // 8 bits (PCI_PM_PPB_EXTENSIONS)
constexpr std::size_t kData = 0x07;         // 8 bits

// Auxiliary current in mA by the three bits 6-8 of the capabilities register.
constexpr std::array<unsigned, 8> kAuxCurrent{0, 55, 100, 160, 220, 270, 320, 375};

} // namespace

void DecodePowerManagement(Context& c)
{
    c.node.name = "Power Management";
    RegisterBuilder line(c.view, c.node, "", c.at(kCapabilities), 2);
    line.number("version", 0, 2);

    RegisterBuilder flags(c.view, c.node, "Flags", c.at(kCapabilities), 2);
    flags.flag("PMEClk", 3)
        .flag("DSI", 5)
        .flag("D1", 9)
        .flag("D2", 10)
        .field("AuxCurrent", 6, 8, std::to_string(kAuxCurrent[flags.bits(6, 8)]) + "mA", '=')
        .flag("PME(D0)", 11)
        .flag("PME(D1)", 12)
        .flag("PME(D2)", 13)
        .flag("PME(D3hot)", 14)
        .flag("PME(D3cold)", 15);

    RegisterBuilder status(c.view, c.node, "Status", c.at(kControl), 2);
    status.field("", 0, 1, "D" + std::to_string(status.bits(0, 1)))
        .flag("NoSoftRst", 3)
        .flag("PME-Enable", 8)
        .number("DSel", 9, 12, '=')
        .number("DScale", 13, 14, '=')
        .flag("PME", 15);

    RegisterBuilder bridge(c.view, c.node, "Bridge", c.at(kBridge), 1);
    // B2_B3 set means the secondary bus is stopped (B2) rather than powered off (B3) in D3hot.
    bridge.flag("PM", 7).flagWhenClear("B3", 6);
    RegisterBuilder data(c.view, c.node, "Data", c.at(kData), 1);
}

} // namespace decode::std_cap
