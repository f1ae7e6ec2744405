// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/register_explain.h"

#include "browser/explain_support.h"
#include "browser/system_id_names.h"

#include "pciids/pci_tables.h"

#include <optional>

namespace browser {

using namespace explain;

namespace {

struct Bit {
    unsigned bit;
    const char* name;
    const char* meaning; // when the bit is set
};

constexpr Bit kCommandBits[] = {
    {0, "I/O Space", "the function answers accesses to its I/O space"},
    {1, "Memory Space", "the function answers accesses to its memory space"},
    {2, "Bus Master", "the function may start transactions of its own, such as DMA"},
    {3, "Special Cycles", "the function watches Special Cycle operations"},
    {4, "Memory Write and Invalidate Enable", "the function may use Memory Write and Invalidate"},
    {5, "VGA Palette Snoop", "the function snoops writes to the VGA palette"},
    {6, "Parity Error Response", "the function acts on parity errors"},
    {7, "IDSEL Stepping/Wait Cycle Control", "the function may step its address and data signals"},
    {8, "SERR# Enable", "the function may report system errors on SERR#"},
    {9, "Fast Back-to-Back Enable", "the function may run fast back-to-back transactions to different targets"},
    {10, "Interrupt Disable", "the function may not assert its INTx# interrupt"},
};

constexpr Bit kStatusBits[] = {
    {3, "Interrupt Status", "the function has an INTx# interrupt pending"},
    {4, "Capabilities List",
     "a list of capability structures starts at the pointer in the header (offset 0x34, "
     "0x14 in a CardBus bridge's)"},
    {5, "66 MHz Capable", "the function can run at 66 MHz"},
    {6, "UDF Supported", "user-definable features (reserved since PCI 2.2)"},
    {7, "Fast Back-to-Back Capable", "the function accepts fast back-to-back transactions to different targets"},
    {8, "Master Data Parity Error", "as bus master, the function met a data parity error"},
    {11, "Signaled Target Abort", "the function ended a transaction as target with Target-Abort"},
    {12, "Received Target Abort", "a transaction the function started was ended with Target-Abort"},
    {13, "Received Master Abort", "a transaction the function started was ended with Master-Abort"},
    {14, "Signaled System Error", "the function asserted SERR#"},
    {15, "Detected Parity Error", "the function detected a parity error"},
};

template <std::size_t N> void addBits(std::string& text, std::uint16_t value, const Bit (&bits)[N], std::uint16_t known)
{
    bool any = false;
    for (const Bit& bit : bits) {
        if (value & (1u << bit.bit)) {
            AddLine(text, FormatText("  bit %u, %s: %s", bit.bit, bit.name, bit.meaning));
            any = true;
        }
    }
    for (unsigned bit = 0; bit < 16; ++bit) {
        if ((value & (1u << bit)) && !(known & (1u << bit))) {
            AddLine(text, FormatText("  bit %u: reserved, yet set", bit));
            any = true;
        }
    }
    if (!any)
        AddLine(text, "  none");
}

template <std::size_t N> std::uint16_t maskOf(const Bit (&bits)[N])
{
    std::uint16_t mask = 0;
    for (const Bit& bit : bits)
        mask = static_cast<std::uint16_t>(mask | 1u << bit.bit);
    return mask;
}

std::string command(const cfgsnap::ScanRecord& record)
{
    const std::uint16_t value = ConfigWord(record, 0x04);
    std::string text = Heading("Command", 0x04, value, 4);
    AddLine(text, "Bits set:");
    addBits(text, value, kCommandBits, maskOf(kCommandBits));
    if (!(value & 0x0400))
        AddLine(text, "Interrupt Disable (bit 10) is clear: the function may assert INTx#.");
    return text;
}

std::string status(const cfgsnap::ScanRecord& record)
{
    const std::uint16_t value = ConfigWord(record, 0x06);
    std::string text = Heading("Status", 0x06, value, 4);
    AddLine(text, "Bits set:");
    // Bits 9-10 are the DEVSEL timing, a number of its own.
    addBits(text, value & ~0x0600u, kStatusBits, static_cast<std::uint16_t>(maskOf(kStatusBits) | 0x0600));
    static constexpr const char* kTimings[] = {"fast", "medium", "slow", "reserved (3)"};
    AddLine(text, FormatText("DEVSEL timing (bits 9-10): %s", kTimings[(value >> 9) & 3]));
    return text;
}

std::string headerType(const cfgsnap::ScanRecord& record)
{
    const std::uint8_t value = Byte(record, 0x0E);
    std::string text = Heading("Header Type", 0x0E, value, 2);
    const unsigned layout = value & 0x7F;
    switch (layout) {
    case 0:
        AddLine(text, "Layout 0 (bits 0-6): a device's header, the layout this page's names follow.");
        break;
    case 1:
        AddLine(text, "Layout 1 (bits 0-6): a PCI-to-PCI bridge's header. The page's type-0 names do not fit it "
                      "from offset 0x18 on: bus numbers, address windows and Bridge Control stand there.");
        break;
    case 2:
        AddLine(text, "Layout 2 (bits 0-6): a CardBus bridge's header. The page's type-0 names do not fit it "
                      "from offset 0x10 on: socket address, bus numbers and memory and I/O windows stand there.");
        break;
    default:
        AddLine(text, FormatText("Layout %u (bits 0-6): not defined; the page shows the bytes under the type-0 "
                                 "names, which may not fit.",
                                 layout));
        break;
    }
    AddLine(text, value & 0x80 ? "Bit 7 set: a multi-function device; it may have functions 1 to 7."
                               : "Bit 7 clear: a single-function device.");
    return text;
}

std::string bist(const cfgsnap::ScanRecord& record)
{
    const std::uint8_t value = Byte(record, 0x0F);
    std::string text = Heading("BIST", 0x0F, value, 2);
    if (!(value & 0x80)) {
        AddLine(text, "Bit 7 (BIST Capable) clear: the function has no built-in self test.");
        return text;
    }
    AddLine(text, "Bit 7 (BIST Capable) set: the function has a built-in self test.");
    if (value & 0x40) {
        AddLine(text, "Bit 6 (Start BIST) set: a test is running; the completion code is not final.");
    } else {
        AddLine(text, "Bit 6 (Start BIST) clear: no test is running.");
        const unsigned code = value & 0x0F;
        AddLine(text, code == 0 ? "Completion code (bits 0-3): 0, the last test passed."
                                : FormatText("Completion code (bits 0-3): %u, the last test failed.", code));
    }
    return text;
}

std::string interruptPin(const cfgsnap::ScanRecord& record)
{
    const std::uint8_t value = Byte(record, 0x3D);
    std::string text = Heading("Interrupt Pin", 0x3D, value, 2);
    if (value == 0)
        AddLine(text, "0: the function uses no interrupt pin.");
    else if (value <= 4)
        AddLine(text, FormatText("%u: the function signals on INT%c#.", value, static_cast<char>('A' + value - 1)));
    else
        AddLine(text, "A reserved value: only 0 (none) and 1 to 4 (INTA# to INTD#) are defined.");
    return text;
}

std::string interruptLine(const cfgsnap::ScanRecord& record)
{
    const std::uint8_t value = Byte(record, 0x3C);
    std::string text = Heading("Interrupt Line", 0x3C, value, 2);
    if (Byte(record, 0x3D) == 0)
        AddLine(text, "The function uses no interrupt pin, so this value routes nothing.");
    if (value == 0xFF)
        AddLine(text, "0xff: unknown, or not connected to the system's interrupt controller.");
    else
        AddLine(text, FormatText("Written by the firmware or the system: the pin is routed to input %u of the "
                                 "system's interrupt controller (IRQ %u on a PC). The function itself ignores it.",
                                 value, value));
    return text;
}

std::string cacheLineSize(const cfgsnap::ScanRecord& record)
{
    const std::uint8_t value = Byte(record, 0x0C);
    std::string text = Heading("Cache Line Size", 0x0C, value, 2);
    if (value == 0)
        AddLine(text, "0: not set; the function does not use the cache line size.");
    else
        AddLine(text, FormatText("%u units of 32 bits: a cache line of %u bytes.", value, value * 4u));
    return text;
}

std::string latencyTimer(const cfgsnap::ScanRecord& record)
{
    const std::uint8_t value = Byte(record, 0x0D);
    std::string text = Heading("Latency Timer", 0x0D, value, 2);
    AddLine(text, FormatText("%u PCI clocks: how long the function may keep the bus as master once another one "
                             "is granted it. PCI Express functions keep it at 0.",
                             value));
    return text;
}

std::string grantOrLatency(const cfgsnap::ScanRecord& record, std::size_t offset, const char* name, const char* meaning)
{
    const std::uint8_t value = Byte(record, offset);
    std::string text = Heading(name, offset, value, 2);
    if (value == 0)
        AddLine(text, FormatText("0: the function states no need for %s.", meaning));
    else
        AddLine(text, FormatText("%u units of 0.25 microseconds (%u ns): %s.", value, value * 250u, meaning));
    return text;
}

void addTodaysName(std::string& text, const std::optional<std::string>& name)
{
    if (name)
        AddLine(text, "Today's name (system PCI ID list): " + *name);
}

std::string vendorId(const cfgsnap::ScanRecord& record, const SystemIdNames* names)
{
    const std::uint16_t value = VendorId(record);
    std::string text = Heading("Vendor ID", 0x00, value, 4);
    if (value == 0xFFFF) {
        AddLine(text, "0xffff is never assigned: it is what reads return where no function answers.");
        return text;
    }
    AddLine(text, "Assigned by the PCI-SIG to the function's maker.");
    std::string shortName;
    std::string fullName;
    if (pciids::LookupVendor(value, shortName, fullName))
        AddLine(text, "Built-in name: " + fullName);
    if (names != nullptr)
        addTodaysName(text, names->vendor(value));
    return text;
}

std::string deviceId(const cfgsnap::ScanRecord& record, const SystemIdNames* names)
{
    const std::uint16_t value = DeviceId(record);
    std::string text = Heading("Device ID", 0x02, value, 4);
    AddLine(text, FormatText("Chosen by vendor 0x%04x for this kind of function.", VendorId(record)));
    if (const NameField chip = ChipField(record); chip.shown && chip.text)
        AddLine(text, "Built-in name: " + *chip.text);
    if (names != nullptr)
        addTodaysName(text, names->device(VendorId(record), value));
    return text;
}

std::string classField(const cfgsnap::ScanRecord& record, int controlId, const SystemIdNames* names)
{
    const std::uint8_t base = Byte(record, 0x0B);
    const std::uint8_t sub = Byte(record, 0x0A);
    const std::uint8_t interface = Byte(record, 0x09);
    std::string text;
    std::optional<std::string> name;
    if (controlId == 1008) {
        text = Heading("Base Class", 0x0B, base, 2);
        AddLine(text, "The broad kind of function.");
        if (names != nullptr)
            name = names->baseClass(base);
    } else if (controlId == 1007) {
        text = Heading("Sub-class", 0x0A, sub, 2);
        AddLine(text, FormatText("The kind of function within base class 0x%02x.", base));
        if (names != nullptr)
            name = names->subClass(base, sub);
    } else {
        text = Heading("Programming Interface", 0x09, interface, 2);
        AddLine(text, FormatText("How software talks to a function of class 0x%02x 0x%02x.", base, sub));
        if (names != nullptr)
            name = names->programmingInterface(base, sub, interface);
    }
    if (name)
        AddLine(text, "Name (system PCI ID list): " + *name);
    return text;
}

std::string revision(const cfgsnap::ScanRecord& record)
{
    std::string text = Heading("Revision ID", 0x08, Byte(record, 0x08), 2);
    AddLine(text, "The vendor's revision of this device.");
    return text;
}

std::string subsystem(const cfgsnap::ScanRecord& record, bool vendor, const SystemIdNames* names)
{
    const std::uint16_t subVendor = ConfigWord(record, 0x2C);
    const std::uint16_t subDevice = ConfigWord(record, 0x2E);
    std::string text =
        vendor ? Heading("Subsystem Vendor ID", 0x2C, subVendor, 4) : Heading("Subsystem ID", 0x2E, subDevice, 4);
    if (subVendor == 0 && subDevice == 0) {
        AddLine(text, "0: the function names no subsystem (the card or board it sits on).");
        return text;
    }
    AddLine(text, vendor ? "The maker of the card or board the function sits on."
                         : FormatText("The card or board, as numbered by subsystem vendor 0x%04x.", subVendor));
    if (vendor) {
        std::string shortName;
        std::string fullName;
        if (pciids::LookupVendor(subVendor, shortName, fullName))
            AddLine(text, "Built-in name: " + fullName);
    }
    if (names != nullptr)
        addTodaysName(text, vendor ? names->vendor(subVendor)
                                   : names->subsystem(VendorId(record), DeviceId(record), subVendor, subDevice));
    return text;
}

std::string address(const cfgsnap::ScanRecord& record, int controlId)
{
    const unsigned bus = record.busNumber;
    const unsigned device = cfgsnap::DeviceNumber(record.slotNumber);
    const unsigned function = cfgsnap::FunctionNumber(record.slotNumber);
    switch (controlId) {
    case 1035:
        if (bus > 0xFF)
            return FormatText("Bus number %u: bus %u of PCI domain %u (the number is domain x 256 + bus).", bus,
                              bus & 0xFF, bus >> 8);
        return FormatText("Bus number %u, in PCI domain 0.", bus);
    case 1036:
        return FormatText("Device number %u (0 to 31) on bus %u.", device, bus);
    default:
        return FormatText("Function number %u (0 to 7) of device %u; function 0 is always present.", function, device);
    }
}

constexpr FieldPlace kAddressFields[] = {
    {1013, 0x10, 8, "Base Address 0"},      {1014, 0x14, 8, "Base Address 1"},
    {1015, 0x18, 8, "Base Address 2"},      {1016, 0x1C, 8, "Base Address 3"},
    {1017, 0x20, 8, "Base Address 4"},      {1018, 0x24, 8, "Base Address 5"},
    {1019, 0x28, 8, "CardBus CIS Pointer"}, {1028, 0x30, 8, "Expansion ROM Base Address"},
    {1029, 0x34, 8, "Reserved1"},           {1030, 0x38, 8, "Reserved2"},
};

// The type-0 fields that a bridge's header puts something else in.
constexpr FieldPlace kTailFields[] = {
    {1020, 0x2C, 4, "Subsystem Vendor ID"},
    {1021, 0x2E, 4, "Subsystem ID"},
    {1024, 0x3E, 2, "Min_Gnt"},
    {1025, 0x3F, 2, "Max_Lat"},
};

} // namespace

std::string ExplainNumericField(const cfgsnap::ScanRecord& record, int controlId, const SystemIdNames* names,
                                std::size_t readable, const cfgsnap::FunctionFacts* facts)
{
    for (const FieldPlace& field : kTailFields) {
        if (field.controlId == controlId) {
            if (std::string other = ExplainOtherLayout(record, field); !other.empty())
                return other;
        }
    }
    for (const FieldPlace& field : kAddressFields) {
        if (field.controlId == controlId) {
            if (std::string other = ExplainOtherLayout(record, field); !other.empty())
                return other;
            return ExplainAddressField(record, field, readable, facts);
        }
    }
    switch (controlId) {
    case 1001:
        return vendorId(record, names);
    case 1002:
        return deviceId(record, names);
    case 1003:
        return command(record);
    case 1004:
        return status(record);
    case 1005:
        return revision(record);
    case 1006:
    case 1007:
    case 1008:
        return classField(record, controlId, names);
    case 1009:
        return cacheLineSize(record);
    case 1010:
        return latencyTimer(record);
    case 1011:
        return headerType(record);
    case 1012:
        return bist(record);
    case 1020:
        return subsystem(record, true, names);
    case 1021:
        return subsystem(record, false, names);
    case 1022:
        return interruptLine(record);
    case 1023:
        return interruptPin(record);
    case 1024:
        return grantOrLatency(record, 0x3E, "Min_Gnt", "a burst period of the bus");
    case 1025:
        return grantOrLatency(record, 0x3F, "Max_Lat", "the bus this often");
    case 1035:
    case 1036:
    case 1037:
        return address(record, controlId);
    default:
        return {};
    }
}

std::string ExplainVendorName(const cfgsnap::ScanRecord& record, const SystemIdNames* names)
{
    const std::uint16_t vendor = VendorId(record);
    std::string text = FormatText("Vendor 0x%04x", vendor);
    std::string shortName;
    std::string fullName;
    if (pciids::LookupVendor(vendor, shortName, fullName))
        AddLine(text, "Built-in name: " + fullName);
    else
        AddLine(text, "The built-in table does not list this vendor.");
    if (names != nullptr)
        addTodaysName(text, names->vendor(vendor));
    return text;
}

std::string ExplainChipName(const cfgsnap::ScanRecord& record, const SystemIdNames* names)
{
    std::string text = FormatText("Device 0x%04x of vendor 0x%04x", DeviceId(record), VendorId(record));
    if (const NameField chip = ChipField(record); chip.shown && chip.text)
        AddLine(text, "Built-in name: " + *chip.text);
    else
        AddLine(text, "The built-in table has no name for this device.");
    if (names != nullptr)
        addTodaysName(text, names->device(VendorId(record), DeviceId(record)));
    return text;
}

} // namespace browser
