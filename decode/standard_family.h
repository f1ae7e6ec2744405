// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the decoders of the standard capabilities share: one function per structure, called
// with the node whose offset the walker set.

#include "decode/config_view.h"
#include "decode/decoded.h"

#include <cstddef>
#include <cstdint>

namespace decode::std_cap {

struct Context {
    const ConfigView& view;
    Node& node;
    std::size_t end; // the structure's bytes run up to here at the latest
    unsigned layout; // the header's layout: 0 a device, 1 a PCI-to-PCI bridge, 2 a CardBus bridge

    [[nodiscard]] std::size_t at(std::size_t relative) const { return node.offset + relative; }
};

// Offset of the 16 bits that follow ID and next pointer, which most structures use for their
// own flags.
inline constexpr std::size_t kCapabilityFlags = 2;

// Leaves the structure's bytes, up to `context.end`, in the node.
void KeepBytes(Context& context);

void DecodePowerManagement(Context& context);
void DecodeAgp(Context& context);
void DecodeVitalProductData(Context& context);
void DecodeSlotId(Context& context);
void DecodeMsi(Context& context);
void DecodeHotSwap(Context& context);
void DecodePciX(Context& context);
void DecodeHyperTransport(Context& context);
void DecodeVendorSpecific(Context& context);
void DecodeDebugPort(Context& context);
void DecodeCentralResource(Context& context);
void DecodeHotPlug(Context& context);
void DecodeBridgeSubsystem(Context& context);
void DecodeExpress(Context& context);
void DecodeMsiX(Context& context);
void DecodeSata(Context& context);
void DecodeAdvancedFeatures(Context& context);
void DecodeEnhancedAllocation(Context& context);
void DecodeFlatteningPortal(Context& context);

} // namespace decode::std_cap
