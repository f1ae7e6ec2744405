// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/extended_capabilities.h"

#include "decode/extended_family.h"
#include "decode/extended_ids.h"
#include "decode/format_text.h"
#include "decode/pci_registers.h"

#include <algorithm>
#include <array>

namespace decode {
namespace {

using Decoder = void (*)(ext::Context&);

struct Entry {
    std::uint16_t id;
    const char* name;
    Decoder decoder; // nullptr: the structure is named but not decoded
};

// The names are those lspci gives each structure on its "Capabilities:" line.
constexpr std::array kEntries{
    Entry{ext::id::kNull, "Null", nullptr},
    Entry{ext::id::kAdvancedErrors, "Advanced Error Reporting", ext::DecodeAdvancedErrors},
    Entry{ext::id::kVirtualChannel, "Virtual Channel", ext::DecodeVirtualChannel},
    Entry{ext::id::kSerialNumber, "Device Serial Number", ext::DecodeSerialNumber},
    Entry{ext::id::kPowerBudgeting, "Power Budgeting", ext::DecodePowerBudgeting},
    Entry{ext::id::kRootComplexLink, "Root Complex Link", ext::DecodeRootComplexLink},
    Entry{ext::id::kRootComplexInternalLink, "Root Complex Internal Link", ext::DecodeRootComplexInternalLink},
    Entry{ext::id::kEventCollector, "Root Complex Event Collector Endpoint Association", ext::DecodeEventCollector},
    Entry{ext::id::kMultiFunctionVc, "Multi-Function Virtual Channel", ext::DecodeVirtualChannel},
    Entry{ext::id::kVirtualChannelWithMfvc, "Virtual Channel", ext::DecodeVirtualChannel},
    Entry{ext::id::kRegisterBlock, "Root Complex Register Block", nullptr},
    Entry{ext::id::kVendorSpecific, "Vendor Specific Information", ext::DecodeVendorSpecific},
    Entry{ext::id::kAccessCorrelation, "Configuration Access Correlation", nullptr},
    Entry{ext::id::kAccessControl, "Access Control Services", ext::DecodeAccessControl},
    Entry{ext::id::kAlternativeRoutingId, "Alternative Routing-ID Interpretation (ARI)",
          ext::DecodeAlternativeRoutingId},
    Entry{ext::id::kAddressTranslation, "Address Translation Service (ATS)", ext::DecodeAddressTranslation},
    Entry{ext::id::kSingleRootIov, "Single Root I/O Virtualization (SR-IOV)", ext::DecodeSingleRootIov},
    Entry{ext::id::kMultiRootIov, "Multi-Root I/O Virtualization", nullptr},
    Entry{ext::id::kMulticast, "Multicast", ext::DecodeMulticast},
    Entry{ext::id::kPageRequest, "Page Request Interface (PRI)", ext::DecodePageRequest},
    Entry{ext::id::kResizableBar, "Physical Resizable BAR", ext::DecodeResizableBars},
    Entry{ext::id::kDynamicPowerAllocation, "Dynamic Power Allocation", nullptr},
    Entry{ext::id::kProcessingHints, "Transaction Processing Hints", ext::DecodeProcessingHints},
    Entry{ext::id::kLatencyTolerance, "Latency Tolerance Reporting", ext::DecodeLatencyTolerance},
    Entry{ext::id::kSecondaryExpress, "Secondary PCI Express", ext::DecodeSecondaryExpress},
    Entry{ext::id::kProtocolMultiplexing, "Protocol Multiplexing", nullptr},
    Entry{ext::id::kProcessAddressSpaceId, "Process Address Space ID (PASID)", ext::DecodeProcessAddressSpaceId},
    Entry{ext::id::kLnRequester, "LN Requester", nullptr},
    Entry{ext::id::kPortContainment, "Downstream Port Containment", ext::DecodePortContainment},
    Entry{ext::id::kL1Substates, "L1 PM Substates", ext::DecodeL1Substates},
    Entry{ext::id::kPrecisionTime, "Precision Time Measurement", ext::DecodePrecisionTime},
    Entry{ext::id::kExpressOverMphy, "PCI Express over M_PHY", nullptr},
    Entry{ext::id::kFrsQueueing, "FRS Queueing", nullptr},
    Entry{ext::id::kReadinessTime, "Readiness Time Reporting", nullptr},
    Entry{ext::id::kDesignatedVendorSpecific, "Designated Vendor-Specific", ext::DecodeDesignatedVendorSpecific},
    Entry{ext::id::kVfResizableBar, "Virtual Resizable BAR", ext::DecodeResizableBars},
    Entry{ext::id::kDataLinkFeature, "Data Link Feature", ext::DecodeDataLinkFeature},
    Entry{ext::id::kPhysicalLayer16, "Physical Layer 16.0 GT/s", ext::DecodePhysicalLayer16},
    Entry{ext::id::kLaneMargining, "Lane Margining at the Receiver", ext::DecodeLaneMargining},
    Entry{ext::id::kHierarchyId, "Hierarchy ID", nullptr},
    Entry{ext::id::kEnclosureManagement, "Native PCIe Enclosure Management", nullptr},
    Entry{ext::id::kPhysicalLayer32, "Physical Layer 32.0 GT/s", ext::DecodePhysicalLayer32},
    Entry{ext::id::kAlternateProtocol, "Alternate Protocol", nullptr},
    Entry{ext::id::kFirmwareInterface, "System Firmware Intermediary", nullptr},
    Entry{ext::id::kShadowFunctions, "Shadow Functions", nullptr},
    Entry{ext::id::kDataObjectExchange, "Data Object Exchange", ext::DecodeDataObjectExchange},
    Entry{ext::id::kDevice3, "Device 3", nullptr},
    Entry{ext::id::kIntegrityEncryption, "Integrity & Data Encryption", ext::DecodeIntegrityEncryption},
    Entry{ext::id::kPhysicalLayer64, "Physical Layer 64.0 GT/s", ext::DecodePhysicalLayer64},
    Entry{ext::id::kFlitLogging, "Flit Logging", ext::DecodeFlitLogging},
};

const Entry* FindEntry(std::uint16_t id)
{
    const auto found = std::find_if(kEntries.begin(), kEntries.end(), [id](const Entry& e) { return e.id == id; });
    return found == kEntries.end() ? nullptr : &*found;
}

// Where the structure's bytes end: at the next structure when it lies beyond this one (the
// list may point backwards, and then nothing says where this one stops), else at the end of
// the bytes read, never past the extended space.
std::size_t StructureEnd(const ConfigView& view, const Node& node)
{
    const std::size_t limit = std::min(view.size(), reg::kExtendedEnd);
    const std::size_t next = (view.u32(node.offset) >> ext::kHeaderNextShift) & ext::kHeaderNextMask;
    if (next > node.offset && next < limit)
        return next;
    return std::max<std::size_t>(limit, node.offset);
}

} // namespace

std::string ExtendedCapabilityName(std::uint16_t id)
{
    if (const Entry* entry = FindEntry(id))
        return entry->name;
    return FormatText("Extended Capability ID %#x", static_cast<unsigned>(id));
}

void DecodeExtendedCapability(const ConfigView& view, Node& node)
{
    node.name = ExtendedCapabilityName(node.id);
    const Entry* entry = FindEntry(node.id);
    const std::optional<ext::ExpressFacts> express = ext::FindExpress(view);
    ext::Context context{view, node, express ? std::optional(express->portType) : std::nullopt,
                         express ? express->lanes : 0, StructureEnd(view, node)};
    if (!entry || !entry->decoder) {
        node.known = false;
        ext::KeepBytes(context);
        return;
    }
    entry->decoder(context);
}

} // namespace decode
