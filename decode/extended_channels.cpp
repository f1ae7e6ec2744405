// SPDX-License-Identifier: GPL-2.0-or-later
// Virtual Channel, in its port's and in its multi-function form.
#include "decode/extended_family.h"

#include "decode/register_builder.h"

#include <array>

namespace decode::ext {
namespace {

constexpr std::size_t kPortCapability1 = 0x04;
constexpr std::size_t kPortCapability2 = 0x08;
constexpr std::size_t kPortControl = 0x0C; // 16 bits
constexpr std::size_t kPortStatus = 0x0E;  // 16 bits
constexpr std::size_t kResources = 0x10;   // one per channel, 12 bytes each
constexpr std::size_t kResourceSize = 12;
constexpr std::size_t kResourceControl = 4;
constexpr std::size_t kResourceStatus = 10; // 16 bits
constexpr unsigned kArbitrationBits = 8;

// Port arbitration and channel arbitration name their schemes differently; a scheme no
// standard defines is shown only when its bit is set.
constexpr std::array<const char*, kArbitrationBits> kPortArbitration{"Fixed", "WRR32", "WRR64", "WRR128",
                                                                     "??4",   "??5",   "??6",   "??7"};
constexpr std::array<const char*, kArbitrationBits> kChannelArbitration{"Fixed",   "WRR32",  "WRR64", "WRR128",
                                                                        "TWRR128", "WRR256", "??6",   "??7"};

bool Undefined(const char* name)
{
    return name[0] == '?';
}

void ArbitrationFlags(RegisterBuilder& reg, const std::array<const char*, kArbitrationBits>& names)
{
    for (unsigned bit = 0; bit < kArbitrationBits; ++bit)
        if (!Undefined(names[bit]) || reg.bit(bit))
            reg.flag(names[bit], bit);
}

std::string Choice(const std::array<const char*, kArbitrationBits>& names, std::uint64_t index)
{
    return names[index];
}

} // namespace

void DecodeVirtualChannel(Context& c)
{
    RegisterBuilder caps(c.view, c.node, "Caps", c.at(kPortCapability1), 4);
    const unsigned extendedCount = static_cast<unsigned>(caps.bits(0, 2));
    caps.number("LPEVC", 4, 6, '=')
        .field("RefClk", 8, 9, caps.bits(8, 9) == 0 ? "100ns" : "??" + std::to_string(caps.bits(8, 9)), '=')
        .field("PATEntryBits", 10, 11, std::to_string(1U << caps.bits(10, 11)), '=');
    RegisterBuilder arb(c.view, c.node, "Arb", c.at(kPortCapability2), 4);
    ArbitrationFlags(arb, kPortArbitration);
    RegisterBuilder control(c.view, c.node, "Ctrl", c.at(kPortControl), 2);
    control.field("ArbSelect", 1, 3, Choice(kPortArbitration, control.bits(1, 3)), '=');
    RegisterBuilder(c.view, c.node, "Status", c.at(kPortStatus), 2).flag("InProgress", 0);

    if (!caps.read())
        return;
    for (unsigned channel = 0; channel <= extendedCount; ++channel) {
        const std::size_t at = c.at(kResources + kResourceSize * channel);
        const std::string prefix = "VC" + std::to_string(channel) + " ";
        RegisterBuilder resource(c.view, c.node, prefix + "Caps", at, 4);
        resource.hex("PATOffset", 24, 31, 2, '=')
            .field("MaxTimeSlots", 16, 22, std::to_string(resource.bits(16, 22) + 1), '=')
            .flag("RejSnoopTrans", 15);
        ArbitrationFlags(resource, kChannelArbitration);
        RegisterBuilder resourceControl(c.view, c.node, prefix + "Ctrl", at + kResourceControl, 4);
        resourceControl.flag("Enable", 31)
            .number("ID", 24, 26, '=')
            .field("ArbSelect", 17, 19, Choice(kChannelArbitration, resourceControl.bits(17, 19)), '=')
            .hex("TC/VC", 0, 7, 2, '=');
        RegisterBuilder(c.view, c.node, prefix + "Status", at + kResourceStatus, 2)
            .flag("NegoPending", 1)
            .flag("InProgress", 0);
    }
}

} // namespace decode::ext
