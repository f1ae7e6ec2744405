// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/capability_layout.h"

#include "decode/format_text.h"

namespace decode {

namespace {

struct KnownCapability {
    std::uint8_t id;
    const char* name;
};

constexpr KnownCapability kNames[] = {
    {0x00, "Null capability"},
    {0x01, "Power Management"},
    {0x02, "AGP"},
    {0x03, "Vital Product Data"},
    {0x04, "Slot Identification"},
    {0x05, "MSI"},
    {0x06, "CompactPCI Hot Swap"},
    {0x07, "PCI-X"},
    {0x08, "HyperTransport"},
    {0x09, "Vendor Specific"},
    {0x0A, "Debug port"},
    {0x0B, "CompactPCI Central Resource Control"},
    {0x0C, "PCI Hot-Plug"},
    {0x0D, "Bridge Subsystem Vendor ID"},
    {0x0E, "AGP 8x"},
    {0x0F, "Secure Device"},
    {0x10, "PCI Express"},
    {0x11, "MSI-X"},
    {0x12, "Serial ATA Data/Index Configuration"},
    {0x13, "Advanced Features"},
    {0x14, "Enhanced Allocation"},
    {0x15, "Flattening Portal Bridge"},
};

constexpr CapabilityRegister kId{0, 1, "ID"};
constexpr CapabilityRegister kNext{1, 1, "Next"};

// The byte at `offset`, or 0 beyond the 256 bytes.
std::uint8_t byteAt(std::span<const std::uint8_t, kConfigBytes> config, std::size_t offset)
{
    return offset < kConfigBytes ? config[offset] : 0;
}

std::uint16_t wordAt(std::span<const std::uint8_t, kConfigBytes> config, std::size_t offset)
{
    return static_cast<std::uint16_t>(byteAt(config, offset) | byteAt(config, offset + 1) << 8);
}

CapabilityLayout fixed(std::string name, std::vector<CapabilityRegister> rest)
{
    std::vector<CapabilityRegister> registers{kId, kNext};
    registers.insert(registers.end(), rest.begin(), rest.end());
    const CapabilityRegister& last = registers.back();
    const std::size_t length = static_cast<std::size_t>(last.offset) + last.size;
    return {std::move(name), std::move(registers), length};
}

CapabilityLayout msi(std::span<const std::uint8_t, kConfigBytes> config, std::uint8_t at)
{
    const std::uint16_t control = wordAt(config, at + 2u);
    const bool wide = (control & 0x0080) != 0;    // 64-bit message address
    const bool masking = (control & 0x0100) != 0; // per-vector masking
    std::vector<CapabilityRegister> rest{{2, 2, "Message Control"}, {4, 4, "Message Address"}};
    std::uint8_t data = 0x08;
    if (wide) {
        rest.push_back({0x08, 4, "Message Upper Address"});
        data = 0x0C;
    }
    rest.push_back({data, 2, "Message Data"});
    if (masking) {
        rest.push_back({static_cast<std::uint8_t>(data + 4), 4, "Mask Bits"});
        rest.push_back({static_cast<std::uint8_t>(data + 8), 4, "Pending Bits"});
    }
    return fixed("MSI", std::move(rest));
}

CapabilityLayout pciExpress(std::span<const std::uint8_t, kConfigBytes> config, std::uint8_t at)
{
    std::vector<CapabilityRegister> rest{
        {0x02, 2, "PCI Express Capabilities"},
        {0x04, 4, "Device Capabilities"},
        {0x08, 2, "Device Control"},
        {0x0A, 2, "Device Status"},
        {0x0C, 4, "Link Capabilities"},
        {0x10, 2, "Link Control"},
        {0x12, 2, "Link Status"},
        {0x14, 4, "Slot Capabilities"},
        {0x18, 2, "Slot Control"},
        {0x1A, 2, "Slot Status"},
        {0x1C, 2, "Root Control"},
        {0x1E, 2, "Root Capabilities"},
        {0x20, 4, "Root Status"},
    };
    // Version 2 and later add the second set of device, link and slot registers.
    if ((wordAt(config, at + 2u) & 0x000F) >= 2) {
        const std::vector<CapabilityRegister> second{
            {0x24, 4, "Device Capabilities 2"}, {0x28, 2, "Device Control 2"}, {0x2A, 2, "Device Status 2"},
            {0x2C, 4, "Link Capabilities 2"},   {0x30, 2, "Link Control 2"},   {0x32, 2, "Link Status 2"},
            {0x34, 4, "Slot Capabilities 2"},   {0x38, 2, "Slot Control 2"},   {0x3A, 2, "Slot Status 2"},
        };
        rest.insert(rest.end(), second.begin(), second.end());
    }
    return fixed("PCI Express", std::move(rest));
}

CapabilityLayout vendorSpecific(std::span<const std::uint8_t, kConfigBytes> config, std::uint8_t at)
{
    // The structure gives its own length, ID and next pointer included.
    const std::uint8_t length = byteAt(config, at + 2u);
    std::vector<CapabilityRegister> rest{{2, 1, "Length"}};
    if (length > 3)
        rest.push_back({3, static_cast<std::uint8_t>(length - 3), "vendor-specific data"});
    return fixed("Vendor Specific", std::move(rest));
}

// A structure whose size its bytes do not give: only its first register is known.
CapabilityLayout open(std::string name, std::vector<CapabilityRegister> rest)
{
    CapabilityLayout layout = fixed(std::move(name), std::move(rest));
    layout.length.reset();
    return layout;
}

} // namespace

std::string CapabilityName(std::uint8_t id)
{
    for (const KnownCapability& known : kNames) {
        if (known.id == id)
            return known.name;
    }
    return FormatText("capability 0x%02x", static_cast<unsigned>(id));
}

CapabilityLayout DescribeCapability(std::span<const std::uint8_t, kConfigBytes> config, const Capability& capability)
{
    const std::uint8_t at = capability.offset;
    const bool bridge = (config[0x0E] & 0x7F) == 1;
    switch (capability.id) {
    case 0x01:
        return fixed("Power Management", {{2, 2, "Power Management Capabilities"},
                                          {4, 2, "Power Management Control/Status"},
                                          {6, 1, "Bridge Support Extensions"},
                                          {7, 1, "Data"}});
    case 0x02:
    case 0x0E:
        return fixed(CapabilityName(capability.id),
                     {{2, 1, "Revision"}, {3, 1, "reserved"}, {4, 4, "AGP Status"}, {8, 4, "AGP Command"}});
    case 0x03:
        return fixed("Vital Product Data", {{2, 2, "VPD Address"}, {4, 4, "VPD Data"}});
    case 0x04:
        return fixed("Slot Identification", {{2, 1, "Expansion Slot"}, {3, 1, "Chassis Number"}});
    case 0x05:
        return msi(config, at);
    case 0x06:
        return fixed("CompactPCI Hot Swap", {{2, 1, "Hot Swap Control/Status"}});
    case 0x07:
        if (bridge)
            return fixed("PCI-X", {{2, 2, "Secondary Status"},
                                   {4, 4, "Bridge Status"},
                                   {8, 4, "Upstream Split Transaction Control"},
                                   {0x0C, 4, "Downstream Split Transaction Control"}});
        return fixed("PCI-X", {{2, 2, "Command"}, {4, 4, "Status"}});
    case 0x08:
        return open("HyperTransport", {{2, 2, "Command"}});
    case 0x09:
        return vendorSpecific(config, at);
    case 0x0A:
        return fixed("Debug port", {{2, 2, "Debug port offset and BAR"}});
    case 0x0C:
        return fixed("PCI Hot-Plug", {{2, 1, "DWORD Select"}, {3, 1, "Pending"}, {4, 4, "DWORD Data"}});
    case 0x0D:
        return fixed("Bridge Subsystem Vendor ID",
                     {{2, 2, "reserved"}, {4, 2, "Subsystem Vendor ID"}, {6, 2, "Subsystem ID"}});
    case 0x10:
        return pciExpress(config, at);
    case 0x11:
        return fixed("MSI-X", {{2, 2, "Message Control"}, {4, 4, "Table Offset/BIR"}, {8, 4, "PBA Offset/BIR"}});
    case 0x12:
        return fixed("Serial ATA Data/Index Configuration",
                     {{2, 1, "Revision"}, {3, 1, "reserved"}, {4, 4, "SATA Capability 1"}});
    case 0x13:
        return fixed("Advanced Features",
                     {{2, 1, "Length"}, {3, 1, "AF Capabilities"}, {4, 1, "AF Control"}, {5, 1, "AF Status"}});
    case 0x14:
        return open("Enhanced Allocation", {{2, 1, "Number of Entries"}});
    default:
        return open(CapabilityName(capability.id), {});
    }
}

} // namespace decode
