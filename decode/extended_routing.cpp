// SPDX-License-Identifier: GPL-2.0-or-later
// How requests are routed between functions: access control, alternative routing IDs and
// multicast.
#include "decode/extended_family.h"

#include "decode/register_builder.h"

namespace decode::ext {
namespace {

constexpr std::size_t kAcsCapability = 0x04; // 16 bits each
constexpr std::size_t kAcsControl = 0x06;

void AcsBits(RegisterBuilder& reg)
{
    reg.flag("SrcValid", 0)
        .flag("TransBlk", 1)
        .flag("ReqRedir", 2)
        .flag("CmpltRedir", 3)
        .flag("UpstreamFwd", 4)
        .flag("EgressCtrl", 5)
        .flag("DirectTrans", 6);
}

constexpr std::size_t kAriCapability = 0x04; // 16 bits each
constexpr std::size_t kAriControl = 0x06;

constexpr std::size_t kMcastCapability = 0x04; // 16 bits
constexpr std::size_t kMcastControl = 0x06;    // 16 bits
constexpr std::size_t kMcastBar = 0x08;        // 64 bits each from here on
constexpr std::size_t kMcastReceive = 0x10;
constexpr std::size_t kMcastBlockAll = 0x18;
constexpr std::size_t kMcastBlockUntranslated = 0x20;
constexpr std::size_t kMcastOverlayBar = 0x28;
constexpr std::uint64_t kMcastBaseMask = ~std::uint64_t{0xFFF};
constexpr std::uint64_t kMcastOverlayMask = ~std::uint64_t{0x3F};
constexpr unsigned kSmallestOverlay = 6; // an overlay of fewer than 2^6 bytes is off

bool IsEndpoint(const Context& c)
{
    return c.portType == PortType::Endpoint || c.portType == PortType::RootComplexEndpoint;
}

bool IsSwitchOrRootPort(const Context& c)
{
    return c.portType == PortType::RootPort || c.portType == PortType::Upstream || c.portType == PortType::Downstream;
}

} // namespace

void DecodeAccessControl(Context& c)
{
    RegisterBuilder capability(c.view, c.node, "ACSCap", c.at(kAcsCapability), 2);
    AcsBits(capability);
    RegisterBuilder control(c.view, c.node, "ACSCtl", c.at(kAcsControl), 2);
    AcsBits(control);
}

void DecodeAlternativeRoutingId(Context& c)
{
    RegisterBuilder(c.view, c.node, "ARICap", c.at(kAriCapability), 2)
        .flag("MFVC", 0)
        .flag("ACS", 1)
        .number("Next Function", 8, 15, ':');
    RegisterBuilder(c.view, c.node, "ARICtl", c.at(kAriControl), 2)
        .flag("MFVC", 0)
        .flag("ACS", 1)
        .number("Function Group", 4, 6, ':');
}

void DecodeMulticast(Context& c)
{
    RegisterBuilder capability(c.view, c.node, "McastCap", c.at(kMcastCapability), 2);
    capability.field("MaxGroups", 0, 5, std::to_string(capability.bits(0, 5) + 1));
    // The window size means something to an endpoint, ECRC regeneration to a port that
    // forwards multicast.
    if (IsEndpoint(c)) {
        const unsigned window = static_cast<unsigned>(capability.bits(8, 13));
        capability.field("WindowSz", 8, 13,
                         std::to_string(window) + " (" + std::to_string(std::uint64_t{1} << window) + " bytes)");
    }
    if (IsSwitchOrRootPort(c))
        capability.flag("ECRCRegen", 15);
    RegisterBuilder control(c.view, c.node, "McastCtl", c.at(kMcastControl), 2);
    control.field("NumGroups", 0, 5, std::to_string(control.bits(0, 5) + 1)).flag("Enable", 15);
    RegisterBuilder bar(c.view, c.node, "McastBAR", c.at(kMcastBar), 8);
    bar.number("IndexPos", 0, 5).field("BaseAddr", 12, 63, Hex(bar.value() & kMcastBaseMask, 16));
    RegisterBuilder(c.view, c.node, "McastReceiveVec", c.at(kMcastReceive), 8).hex("", 0, 63, 16, ':');
    RegisterBuilder(c.view, c.node, "McastBlockAllVec", c.at(kMcastBlockAll), 8).hex("", 0, 63, 16, ':');
    RegisterBuilder(c.view, c.node, "McastBlockUntransVec", c.at(kMcastBlockUntranslated), 8).hex("", 0, 63, 16, ':');
    if (IsEndpoint(c))
        return;
    RegisterBuilder overlay(c.view, c.node, "McastOverlayBAR", c.at(kMcastOverlayBar), 8);
    const unsigned size = static_cast<unsigned>(overlay.bits(0, 5));
    overlay
        .field("OverlaySize", 0, 5,
               std::to_string(size) + (size >= kSmallestOverlay
                                           ? " (" + std::to_string(std::uint64_t{1} << size) + " bytes)"
                                           : std::string(" (disabled)")))
        .field("BaseAddr", 6, 63, Hex(overlay.value() & kMcastOverlayMask, 16));
}

} // namespace decode::ext
