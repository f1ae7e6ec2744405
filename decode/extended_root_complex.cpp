// SPDX-License-Identifier: GPL-2.0-or-later
// The root complex's own structures: its links, its internal link and the event collector's
// association with its integrated endpoints.
#include "decode/extended_family.h"

#include "decode/extended_link_words.h"
#include "decode/format_text.h"
#include "decode/register_builder.h"

#include <array>

namespace decode::ext {
namespace {

constexpr std::size_t kElementDescription = 0x04;
constexpr std::size_t kFirstLink = 0x10;
constexpr std::size_t kLinkSize = 16;
constexpr std::size_t kLinkAddress = 8; // 64 bits
constexpr unsigned kLinkTypeConfig = 1;

std::string ElementType(std::uint64_t code)
{
    static constexpr std::array<const char*, 3> kTypes{"Config", "Egress", "Internal"};
    return code < kTypes.size() ? std::string(kTypes[code]) : "??" + std::to_string(code);
}

} // namespace

void DecodeRootComplexLink(Context& c)
{
    RegisterBuilder description(c.view, c.node, "Desc", c.at(kElementDescription), 4);
    description.hex("PortNumber", 24, 31, 2, '=')
        .hex("ComponentID", 16, 23, 2, '=')
        .field("EltType", 0, 7, ElementType(description.bits(0, 7)), '=');
    const unsigned links = static_cast<unsigned>(description.bits(8, 15));
    for (unsigned link = 0; link < links; ++link) {
        const std::size_t at = c.at(kFirstLink + kLinkSize * link);
        const std::string prefix = "Link" + std::to_string(link) + " ";
        RegisterBuilder linkDescription(c.view, c.node, prefix + "Desc", at, 4);
        if (!linkDescription.read())
            return;
        const bool config = linkDescription.bits(1, 1) == kLinkTypeConfig;
        linkDescription.hex("TargetPort", 24, 31, 2, '=')
            .hex("TargetComponent", 16, 23, 2, '=')
            .flag("AssocRCRB", 2)
            .field("LinkType", 1, 1, config ? "Config" : "MemMapped", '=')
            .flag("LinkValid", 0);
        RegisterBuilder address(c.view, c.node, prefix + "Addr", at + kLinkAddress, 8);
        if (!config) {
            address.hex("Addr", 0, 63, 16, ':');
            continue;
        }
        // A configuration space address: its low three bits say how many bits the bus number has.
        unsigned busBits = static_cast<unsigned>(address.bits(0, 2));
        if (busBits == 0)
            busBits = 8;
        address
            .field("Addr", 12, 19 + busBits,
                   FormatText("%02llx:%02llx.%llu", static_cast<unsigned long long>(address.bits(20, 19 + busBits)),
                              static_cast<unsigned long long>(address.bits(15, 19)),
                              static_cast<unsigned long long>(address.bits(12, 14))),
                   ':')
            .hex("CfgSpace", 0, 63, 16, '=');
    }
}

namespace {

constexpr std::size_t kInternalLinkCapabilities = 0x04;
constexpr std::size_t kInternalLinkControl = 0x08; // 16 bits
constexpr std::size_t kInternalLinkStatus = 0x0A;  // 16 bits

} // namespace

void DecodeRootComplexInternalLink(Context& c)
{
    RegisterBuilder capabilities(c.view, c.node, "LnkCap", c.at(kInternalLinkCapabilities), 4);
    capabilities.field("Speed", 0, 3, LinkSpeedText(capabilities.bits(0, 3)))
        .field("Width", 4, 9, LinkWidthText(capabilities.bits(4, 9)))
        .field("ASPM", 10, 11, AspmSupportText(capabilities.bits(10, 11)))
        .field("Exit Latency L0s", 12, 14, L0sLatencyText(capabilities.bits(12, 14)))
        .field("L1", 15, 17, L1LatencyText(capabilities.bits(15, 17)));
    RegisterBuilder control(c.view, c.node, "LnkCtl", c.at(kInternalLinkControl), 2);
    control.field("ASPM", 0, 1, AspmControlText(control.bits(0, 1))).flag("ExtSynch", 7);
    RegisterBuilder status(c.view, c.node, "LnkSta", c.at(kInternalLinkStatus), 2);
    status.field("Speed", 0, 3, LinkSpeedText(status.bits(0, 3)))
        .field("Width", 4, 9, LinkWidthText(status.bits(4, 9)));
}

namespace {

constexpr std::size_t kEndpointBitmap = 0x04;
constexpr std::size_t kBusNumbers = 0x08; // from version 2 on
constexpr std::uint8_t kBusNumbersVersion = 2;
constexpr unsigned kDevices = 32;

// "RCiEP at Device(s): 0, 3-5": runs of adjacent devices written as ranges.
std::string EndpointList(std::uint32_t bitmap)
{
    // lspci -vvv writes an empty bitmap as its value and "[none]".
    if (bitmap == 0)
        return "00000000 [none]";
    std::string text = "RCiEP at Device(s):";
    bool first = true;
    for (unsigned device = 0; device < kDevices;) {
        if (!(bitmap >> device & 1)) {
            ++device;
            continue;
        }
        unsigned last = device;
        while (last + 1 < kDevices && (bitmap >> (last + 1) & 1))
            ++last;
        text += (first ? " " : ", ") + std::to_string(device);
        if (last > device)
            text += "-" + std::to_string(last);
        first = false;
        device = last + 1;
    }
    return text;
}

} // namespace

void DecodeEventCollector(Context& c)
{
    RegisterBuilder bitmap(c.view, c.node, "RCiEPBitmap", c.at(kEndpointBitmap), 4);
    bitmap.field("", 0, 31, EndpointList(static_cast<std::uint32_t>(bitmap.value())), ':');
    if (c.node.version < kBusNumbersVersion)
        return;
    RegisterBuilder buses(c.view, c.node, "AssociatedBusNumbers", c.at(kBusNumbers), 4);
    const std::uint64_t next = buses.bits(8, 15);
    const std::uint64_t last = buses.bits(16, 23);
    // A next bus above the last one associates no bus at all.
    buses.field("", 8, 23, last == 0 && next == 0xFF ? "ff-00 [none]" : Hex(next, 2) + "-" + Hex(last, 2), ':');
}

} // namespace decode::ext
