// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the decoders of the extended capabilities share: one function per structure, called
// with the node whose offset the walker set, and the port type of the function's PCI Express
// capability, on which a few structures' layouts depend.

#include "decode/config_view.h"
#include "decode/decoded.h"

#include <cstdint>
#include <optional>
#include <string>

namespace decode::ext {

// Device/Port Type of the PCI Express Capabilities register (bits 4-7).
enum class PortType : std::uint8_t {
    Endpoint = 0x0,
    LegacyEndpoint = 0x1,
    RootPort = 0x4,
    Upstream = 0x5,
    Downstream = 0x6,
    ExpressToPci = 0x7,
    PciToExpress = 0x8,
    RootComplexEndpoint = 0x9,
    RootComplexEventCollector = 0xA,
};

// What the function's PCI Express capability says of it.
struct ExpressFacts {
    PortType portType = PortType::Endpoint;
    unsigned lanes = 0; // Maximum Link Width of Link Capabilities; 0 when not read
};

struct Context {
    const ConfigView& view;
    Node& node;
    std::optional<PortType> portType; // nothing when the function has no PCI Express capability
    unsigned lanes;                   // the link's width, for the registers kept per lane; 0 unknown
    // The structure's bytes run up to here: the next structure, or the end of what was read.
    std::size_t end;

    [[nodiscard]] std::size_t at(std::size_t relative) const { return node.offset + relative; }
};

// From the function's capability list; nothing without a PCI Express capability.
[[nodiscard]] std::optional<ExpressFacts> FindExpress(const ConfigView& view);

// "00", "1f": a value in lowercase hexadecimal of `digits` digits.
[[nodiscard]] std::string Hex(std::uint64_t value, int digits);

// "1MB", "2GB": a power-of-two size given as its log2 over 1 MB, as resizable BARs count.
[[nodiscard]] std::string BarSizeText(unsigned log2OverMegabyte);

// Latency values (LTR and the L1 PM Substates threshold) scale their value by 32 to the
// power of the scale: 1, 32, 1024 ... ns.
[[nodiscard]] std::uint64_t LatencyScaleNs(unsigned scale);

// Leaves the structure's bytes in the node, for what no field covers.
void KeepBytes(Context& context);

void DecodeAdvancedErrors(Context& context);
void DecodePortContainment(Context& context);
// A multi-function structure has the virtual channel's layout, its arbitration among functions.
void DecodeVirtualChannel(Context& context);
void DecodeSerialNumber(Context& context);
void DecodeVendorSpecific(Context& context);
void DecodeDesignatedVendorSpecific(Context& context);
// One of CXL's designated structures, by its ID and revision; `length` as its header says.
void DecodeCxlStructure(Context& context, std::uint16_t id, unsigned revision, std::size_t length);
void DecodeRootComplexLink(Context& context);
void DecodeRootComplexInternalLink(Context& context);
void DecodeEventCollector(Context& context);
void DecodeAccessControl(Context& context);
void DecodeAlternativeRoutingId(Context& context);
void DecodeMulticast(Context& context);
void DecodeAddressTranslation(Context& context);
void DecodePageRequest(Context& context);
void DecodeProcessAddressSpaceId(Context& context);
void DecodeSingleRootIov(Context& context);
void DecodeResizableBars(Context& context);
void DecodePowerBudgeting(Context& context);
void DecodeProcessingHints(Context& context);
void DecodeLatencyTolerance(Context& context);
void DecodeL1Substates(Context& context);
void DecodePrecisionTime(Context& context);
void DecodeSecondaryExpress(Context& context);
void DecodeDataLinkFeature(Context& context);
void DecodePhysicalLayer16(Context& context);
void DecodePhysicalLayer32(Context& context);
void DecodePhysicalLayer64(Context& context);
void DecodeLaneMargining(Context& context);
void DecodeFlitLogging(Context& context);
void DecodeDataObjectExchange(Context& context);
void DecodeIntegrityEncryption(Context& context);

} // namespace decode::ext
