// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/standard_capabilities.h"

#include "decode/format_text.h"
#include "decode/pci_registers.h"
#include "decode/standard_family.h"

#include <algorithm>

namespace decode {
namespace std_cap {

void KeepBytes(Context& context)
{
    const std::size_t begin = std::min<std::size_t>(context.node.offset, context.view.size());
    const std::size_t end = std::clamp(context.end, begin, context.view.size());
    const auto bytes = context.view.bytes().subspan(begin, end - begin);
    context.node.bytes.assign(bytes.begin(), bytes.end());
}

} // namespace std_cap

namespace {

// Capability IDs as the PCI-SIG's list of assigned numbers gives them.
enum CapabilityId : std::uint16_t {
    kNull = 0x00,
    kPowerManagement = 0x01,
    kAgp = 0x02,
    kVitalProductData = 0x03,
    kSlotId = 0x04,
    kMsi = 0x05,
    kHotSwap = 0x06,
    kPciX = 0x07,
    kHyperTransport = 0x08,
    kVendorSpecific = 0x09,
    kDebugPort = 0x0A,
    kCentralResource = 0x0B,
    kHotPlug = 0x0C,
    kBridgeSubsystem = 0x0D,
    kAgp3 = 0x0E,
    kSecureDevice = 0x0F,
    kExpress = 0x10,
    kMsiX = 0x11,
    kSata = 0x12,
    kAdvancedFeatures = 0x13,
    kEnhancedAllocation = 0x14,
    kFlatteningPortal = 0x15,
};

using Decoder = void (*)(std_cap::Context&);

Decoder decoderFor(std::uint16_t id)
{
    switch (id) {
    case kPowerManagement:
        return std_cap::DecodePowerManagement;
    case kAgp:
    case kAgp3: // the same registers, for AGP 3.0's rates
        return std_cap::DecodeAgp;
    case kVitalProductData:
        return std_cap::DecodeVitalProductData;
    case kSlotId:
        return std_cap::DecodeSlotId;
    case kMsi:
        return std_cap::DecodeMsi;
    case kHotSwap:
        return std_cap::DecodeHotSwap;
    case kPciX:
        return std_cap::DecodePciX;
    case kHyperTransport:
        return std_cap::DecodeHyperTransport;
    case kVendorSpecific:
        return std_cap::DecodeVendorSpecific;
    case kDebugPort:
        return std_cap::DecodeDebugPort;
    case kCentralResource:
        return std_cap::DecodeCentralResource;
    case kHotPlug:
        return std_cap::DecodeHotPlug;
    case kBridgeSubsystem:
        return std_cap::DecodeBridgeSubsystem;
    case kExpress:
        return std_cap::DecodeExpress;
    case kMsiX:
        return std_cap::DecodeMsiX;
    case kSata:
        return std_cap::DecodeSata;
    case kAdvancedFeatures:
        return std_cap::DecodeAdvancedFeatures;
    case kEnhancedAllocation:
        return std_cap::DecodeEnhancedAllocation;
    case kFlatteningPortal:
        return std_cap::DecodeFlatteningPortal;
    default:
        return nullptr;
    }
}

} // namespace

void DecodeStandardCapability(const ConfigView& view, std::size_t end, Node& node)
{
    const unsigned layout = view.u8(reg::kHeaderType) & reg::kLayoutMask;
    std_cap::Context context{view, node, end, layout};
    if (const Decoder decode = decoderFor(node.id)) {
        node.known = true;
        decode(context);
        return;
    }
    // The null capability and the secure device's structure carry nothing lspci or this
    // library reads; any other ID is not assigned. Their bytes are all there is to show.
    node.known = false;
    if (node.id == kNull)
        node.name = "Null";
    else if (node.id == kSecureDevice)
        node.name = "Secure device";
    else
        node.name = FormatText("Capability ID 0x%02x", static_cast<unsigned>(node.id));
    std_cap::KeepBytes(context);
}

} // namespace decode
