// SPDX-License-Identifier: GPL-2.0-or-later
// The small standard capabilities: a register or two each, or a structure whose contents
// its owner defines (vendor-specific) or that no common decoding knows (CompactPCI central
// resource control, PCI hot-plug), kept as bytes.
#include "decode/standard_family.h"

#include "decode/register_builder.h"

namespace decode::std_cap {
namespace {

constexpr std::size_t kVpdAddress = 0x02; // 16 bits: address in 0-14, flag F in 15
constexpr std::size_t kVpdData = 0x04;    // 32 bits
constexpr std::size_t kSlotId = 0x02;     // 8 bits expansion slot register, then the chassis number
constexpr std::size_t kHotSwap = 0x02;    // 8 bits: control and status
constexpr std::size_t kVendorLength = 0x02;
constexpr std::size_t kDebugPort = 0x02; // 16 bits: offset in 0-12, BAR number in 13-15
constexpr std::size_t kSubsystem = 0x04; // 16-bit vendor, then 16-bit device
constexpr std::size_t kSataRevision = 0x02;
constexpr std::size_t kSataBars = 0x04; // 32 bits: BAR location in 0-3, offset in 4-23
constexpr std::size_t kAfCapabilities = 0x03;
constexpr std::size_t kAfControl = 0x04;
constexpr std::size_t kAfStatus = 0x05;
constexpr std::size_t kFpbCapabilities = 0x04;   // 32 bits
constexpr std::size_t kFpbRidVector1 = 0x08;     // 32 bits
constexpr std::size_t kFpbRidVector2 = 0x0C;     // 32 bits
constexpr std::size_t kFpbMemLowVector = 0x10;   // 32 bits
constexpr std::size_t kFpbMemHighVector1 = 0x14; // 32 bits
constexpr std::size_t kFpbMemHighVector2 = 0x18; // 32 bits
constexpr std::size_t kFpbVectorAccess = 0x1C;   // 32 bits: control
constexpr std::size_t kFpbVectorData = 0x20;     // 32 bits

// The vendor whose devices' vendor-specific structures lspci decodes: virtio's.
constexpr std::uint16_t kVirtioVendor = 0x1AF4;
constexpr std::size_t kVirtioType = 0x03;
constexpr std::size_t kVirtioBar = 0x04;
constexpr std::size_t kVirtioOffset = 0x08;
constexpr std::size_t kVirtioLength = 0x0C;
constexpr std::size_t kVirtioMultiplier = 0x10; // a notify structure's
constexpr unsigned kVirtioNotify = 2;

} // namespace

void DecodeVitalProductData(Context& c)
{
    c.node.name = "Vital Product Data";
    RegisterBuilder address(c.view, c.node, "Address", c.at(kVpdAddress), 2);
    address.hex("Address", 0, 14, 4).flag("F", 15);
    RegisterBuilder data(c.view, c.node, "Data", c.at(kVpdData), 4);
    data.hex("", 0, 31, 8);
}

void DecodeSlotId(Context& c)
{
    c.node.name = "Slot ID";
    RegisterBuilder line(c.view, c.node, "", c.at(kSlotId), 2);
    line.number("slots", 0, 4).flag("First", 5).hex("chassis", 8, 15, 2);
}

void DecodeHotSwap(Context& c)
{
    c.node.name = "CompactPCI hot-swap";
    RegisterBuilder reg(c.view, c.node, "Control/Status", c.at(kHotSwap), 1);
    reg.flag("DHA", 0).flag("EIM", 1).flag("LOO", 3).number("PI", 4, 5).flag("EXT", 6).flag("INS", 7);
}

void DecodeVendorSpecific(Context& c)
{
    c.node.name = "Vendor Specific Information";
    RegisterBuilder length(c.view, c.node, "Len", c.at(kVendorLength), 1);
    length.hex("", 0, 7, 2);
    const bool virtio = c.view.u16(0x00) == kVirtioVendor;
    if (!virtio) {
        // Only its vendor knows what the rest means: kept as bytes, never guessed at.
        KeepBytes(c);
        return;
    }
    RegisterBuilder type(c.view, c.node, "VirtIO", c.at(kVirtioType), 1);
    static constexpr const char* kTypes[] = {"<unknown>", "CommonCfg", "Notify", "ISR", "DeviceCfg"};
    type.field("", 0, 7, type.value() < std::size(kTypes) ? kTypes[type.value()] : "<unknown>");
    RegisterBuilder bar(c.view, c.node, "BAR", c.at(kVirtioBar), 1);
    bar.number("", 0, 7);
    RegisterBuilder offset(c.view, c.node, "offset", c.at(kVirtioOffset), 4);
    offset.hex("", 0, 31, 8);
    RegisterBuilder size(c.view, c.node, "size", c.at(kVirtioLength), 4);
    size.hex("", 0, 31, 8);
    if (type.value() == kVirtioNotify) {
        RegisterBuilder multiplier(c.view, c.node, "multiplier", c.at(kVirtioMultiplier), 4);
        multiplier.hex("", 0, 31, 8);
    }
}

void DecodeDebugPort(Context& c)
{
    c.node.name = "Debug port";
    RegisterBuilder line(c.view, c.node, "", c.at(kDebugPort), 2);
    line.number("BAR", 13, 15, '=').hex("offset", 0, 12, 4, '=');
}

void DecodeCentralResource(Context& c)
{
    c.node.name = "CompactPCI central resource control";
    KeepBytes(c);
}

void DecodeHotPlug(Context& c)
{
    c.node.name = "Hot-plug capable";
    KeepBytes(c);
}

void DecodeBridgeSubsystem(Context& c)
{
    c.node.name = "Subsystem";
    RegisterBuilder reg(c.view, c.node, "Subsystem", c.at(kSubsystem), 4);
    reg.hex("Vendor", 0, 15, 4).hex("Device", 16, 31, 4);
}

void DecodeSata(Context& c)
{
    c.node.name = "SATA HBA";
    RegisterBuilder revision(c.view, c.node, "", c.at(kSataRevision), 1);
    revision.field(
        "v", 0, 7,
        FormatText("%u.%u", static_cast<unsigned>(revision.bits(4, 7)), static_cast<unsigned>(revision.bits(0, 3))),
        '\0');
    RegisterBuilder bars(c.view, c.node, "", c.at(kSataBars), 4);
    const auto location = static_cast<unsigned>(bars.bits(0, 3));
    // 4 to 9 name a BAR (4 the first), 15 the configuration space itself.
    if (location >= 4 && location <= 9)
        bars.field("BAR", 0, 3, std::to_string(location - 4), '\0')
            .field("Offset", 4, 23, FormatText("%08x", static_cast<unsigned>(bars.bits(4, 23))), '=');
    else if (location == 15)
        bars.field("InCfgSpace", 0, 3, "");
    else
        bars.field("BAR??", 0, 3, std::to_string(location), '\0');
}

void DecodeAdvancedFeatures(Context& c)
{
    c.node.name = "PCI Advanced Features";
    RegisterBuilder cap(c.view, c.node, "AFCap", c.at(kAfCapabilities), 1);
    cap.flag("TP", 0).flag("FLR", 1);
    RegisterBuilder ctl(c.view, c.node, "AFCtrl", c.at(kAfControl), 1);
    ctl.flag("FLR", 0);
    RegisterBuilder sta(c.view, c.node, "AFStatus", c.at(kAfStatus), 1);
    sta.flag("TP", 0);
}

void DecodeFlatteningPortal(Context& c)
{
    c.node.name = "Flattening Portal Bridge";
    RegisterBuilder cap(c.view, c.node, "FPBCap", c.at(kFpbCapabilities), 4);
    cap.flag("RID", 0)
        .flag("MEM Low", 1)
        .flag("MEM High", 2)
        .number("Num Sec Dev", 3, 7)
        .number("RID Vector Size", 8, 10)
        .number("MEM Low Vector Size", 16, 18)
        .number("MEM High Vector Size", 24, 26);
    RegisterBuilder rid1(c.view, c.node, "RID Vector Control 1", c.at(kFpbRidVector1), 4);
    rid1.flag("Enable", 0).number("Granularity", 4, 7).hex("Start", 19, 31, 4);
    RegisterBuilder rid2(c.view, c.node, "RID Vector Control 2", c.at(kFpbRidVector2), 4);
    rid2.hex("Secondary Start", 3, 15, 4);
    RegisterBuilder low(c.view, c.node, "MEM Low Vector Control", c.at(kFpbMemLowVector), 4);
    low.flag("Enable", 0).number("Granularity", 4, 7).hex("Start", 20, 31, 3);
    RegisterBuilder high1(c.view, c.node, "MEM High Vector Control 1", c.at(kFpbMemHighVector1), 4);
    high1.flag("Enable", 0).number("Granularity", 4, 7).hex("Start Lower", 28, 31, 1);
    RegisterBuilder high2(c.view, c.node, "MEM High Vector Control 2", c.at(kFpbMemHighVector2), 4);
    high2.hex("Start Upper", 0, 31, 8);
    RegisterBuilder access(c.view, c.node, "Vector Access Control", c.at(kFpbVectorAccess), 4);
    access.number("Offset", 0, 7).number("Select", 14, 15);
    RegisterBuilder data(c.view, c.node, "Vector Access Data", c.at(kFpbVectorData), 4);
    data.hex("", 0, 31, 8);
}

} // namespace decode::std_cap
