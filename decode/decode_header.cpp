// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/decode_header.h"

#include "decode/pci_registers.h"
#include "decode/register_builder.h"

#include <array>

namespace decode {
namespace {

constexpr unsigned kBarIo = 0;      // bit 0 of a base address: I/O space
constexpr unsigned kBarTypeLow = 1; // bits 1-2 of a memory base address: its width
constexpr unsigned kBarType64 = 2;  // ... 64 bits, so the next register holds the upper half
constexpr unsigned kBarPrefetchable = 3;
constexpr std::uint32_t kIoMask = ~0x3u;
constexpr std::uint64_t kMemoryMask = ~std::uint64_t{0xF};
constexpr std::uint32_t kRomMask = ~0x7FFu;
constexpr unsigned kDeviceBars = 6;
constexpr unsigned kBridgeBars = 2;
constexpr unsigned kCardbusBars = 1;
constexpr unsigned kWindowIo32 = 1;       // low nibble of a bridge's I/O base: 32-bit addressing
constexpr unsigned kWindow64 = 1;         // low nibble of a prefetchable base: 64-bit addressing
constexpr unsigned kCardbusPrefetch0 = 8; // Bridge Control bit: memory window 0 prefetchable

void command(const ConfigView& view, Node& node)
{
    RegisterBuilder reg(view, node, "Control", reg::kCommand, 2);
    reg.flag("I/O", 0)
        .flag("Mem", 1)
        .flag("BusMaster", 2)
        .flag("SpecCycle", 3)
        .flag("MemWINV", 4)
        .flag("VGASnoop", 5)
        .flag("ParErr", 6)
        .flag("Stepping", 7)
        .flag("SERR", 8)
        .flag("FastB2B", 9)
        .flag("DisINTx", 10);
}

std::string devselText(unsigned code)
{
    static constexpr std::array<const char*, 4> kTimings{"fast", "medium", "slow", "??"};
    return kTimings[code & 3u];
}

void status(const ConfigView& view, Node& node)
{
    RegisterBuilder reg(view, node, "Status", reg::kStatus, 2);
    reg.flag("Cap", 4)
        .flag("66MHz", 5)
        .flag("UDF", 6)
        .flag("FastB2B", 7)
        .flag("ParErr", 8)
        .field("DEVSEL", 9, 10, devselText(static_cast<unsigned>(reg.bits(9, 10))), '=')
        .flag(">TAbort", 11)
        .flag("<TAbort", 12)
        .flag("<MAbort", 13)
        .flag(">SERR", 14)
        .flag("<PERR", 15)
        .flag("INTx", 3);
}

// A secondary bus's status: the same bits as Status, bit 14 received rather than signalled.
void secondaryStatus(const ConfigView& view, Node& node, std::size_t offset)
{
    RegisterBuilder reg(view, node, "Secondary status", offset, 2);
    reg.flag("66MHz", 5)
        .flag("FastB2B", 7)
        .flag("ParErr", 8)
        .field("DEVSEL", 9, 10, devselText(static_cast<unsigned>(reg.bits(9, 10))), '=')
        .flag(">TAbort", 11)
        .flag("<TAbort", 12)
        .flag("<MAbort", 13)
        .flag("<SERR", 14)
        .flag("<PERR", 15);
}

void identity(const ConfigView& view, Node& node)
{
    RegisterBuilder(view, node, "Vendor", reg::kVendorId, 2).hex("", 0, 15, 4);
    RegisterBuilder(view, node, "Device", reg::kDeviceId, 2).hex("", 0, 15, 4);
    command(view, node);
    status(view, node);
    RegisterBuilder(view, node, "Revision", reg::kRevision, 1).hex("", 0, 7, 2);
    RegisterBuilder(view, node, "Class", reg::kClassProgIf, 3)
        .hex("prog-if", 0, 7, 2)
        .hex("Sub-class", 8, 15, 2)
        .hex("Class", 16, 23, 2);
    RegisterBuilder cacheLine(view, node, "Cache Line Size", reg::kCacheLineSize, 1);
    // Counted in dwords.
    cacheLine.field("", 0, 7, std::to_string(cacheLine.value() * 4) + " bytes");
    RegisterBuilder(view, node, "Latency", reg::kLatencyTimer, 1).number("", 0, 7);
    RegisterBuilder(view, node, "Header Type", reg::kHeaderType, 1).number("Layout", 0, 6).flag("MultiFunction", 7);
    RegisterBuilder(view, node, "BIST", reg::kBist, 1).flag("Capable", 7).flag("Start", 6).hex("result", 0, 3, 2);
}

// Base address registers from 0x10: a 64-bit one takes the next register's place as well.
void baseAddresses(const ConfigView& view, Node& node, unsigned count)
{
    for (unsigned index = 0; index < count; ++index) {
        const std::size_t offset = reg::kBaseAddress0 + 4 * index;
        if (!view.has(offset, 4)) {
            node.cutOff = true;
            return;
        }
        const std::uint32_t low = view.u32(offset);
        const std::string name = "Region " + std::to_string(index);
        if (low & (1u << kBarIo)) {
            RegisterBuilder(view, node, name, offset, 4)
                .field("I/O ports at", 2, 31, FormatText("%04x", static_cast<unsigned>(low & kIoMask)));
            continue;
        }
        const auto type = (low >> kBarTypeLow) & 3u;
        const bool wide = type == kBarType64 && index + 1 < count;
        RegisterBuilder bar(view, node, name, offset, wide ? 8 : 4);
        if (!bar.read())
            return;
        const std::uint64_t address = bar.value() & kMemoryMask;
        static constexpr std::array<const char*, 4> kTypes{"32-bit", "low-1M", "64-bit", "type 3"};
        bar.field("Memory at", 4, wide ? 63 : 31, FormatText("%08llx", static_cast<unsigned long long>(address)))
            .field("Type", 1, 2, kTypes[type])
            .flag("prefetchable", kBarPrefetchable);
        if (wide)
            ++index;
    }
}

void romAddress(const ConfigView& view, Node& node, std::size_t offset)
{
    RegisterBuilder rom(view, node, "Expansion ROM", offset, 4);
    rom.field("at", 11, 31, FormatText("%08x", static_cast<unsigned>(rom.value() & kRomMask))).flag("Enabled", 0);
}

void interrupt(const ConfigView& view, Node& node)
{
    RegisterBuilder reg(view, node, "Interrupt", reg::kInterruptLine, 2);
    const auto pin = static_cast<unsigned>(reg.bits(8, 15));
    static constexpr std::array<const char*, 5> kPins{"none", "A", "B", "C", "D"};
    reg.field("pin", 8, 15, pin < kPins.size() ? kPins[pin] : "?").number("IRQ", 0, 7);
}

// "de000000-df0fffff [size=17M] [32-bit]": a bridge's window as lspci writes it, its size or
// "[disabled]" when the limit lies below the base, then its addressing when `bits` is not 0.
std::string rangeText(std::uint64_t base, std::uint64_t limit, int digits, unsigned bits = 0)
{
    std::string text = FormatText("%0*llx-%0*llx", digits, static_cast<unsigned long long>(base), digits,
                                  static_cast<unsigned long long>(limit));
    text += base <= limit ? " [size=" + SizeText(limit - base + 1) + "]" : std::string(" [disabled]");
    if (bits != 0)
        text += FormatText(" [%u-bit]", bits);
    return text;
}

void bridgeWindows(const ConfigView& view, Node& node)
{
    RegisterBuilder(view, node, "Bus", reg::kPrimaryBus, 4)
        .hex("primary", 0, 7, 2, '=')
        .hex("secondary", 8, 15, 2, '=')
        .hex("subordinate", 16, 23, 2, '=')
        .number("sec-latency", 24, 31, '=');

    RegisterBuilder io(view, node, "I/O behind bridge", reg::kIoBase, 2);
    RegisterBuilder ioUpper(view, node, "I/O behind bridge upper", reg::kIoBaseUpper, 4);
    if (io.read()) {
        std::uint64_t base = (io.bits(4, 7)) << 12;
        std::uint64_t limit = (io.bits(12, 15) << 12) | 0xFFF;
        if (io.bits(0, 3) == kWindowIo32 && ioUpper.read()) {
            base |= ioUpper.bits(0, 15) << 16;
            limit |= ioUpper.bits(16, 31) << 16;
        }
        const bool wide = io.bits(0, 3) == kWindowIo32;
        io.field("", 0, 15, rangeText(base, limit, wide ? 8 : 4, wide ? 32 : 16));
    }
    ioUpper.hex("Base", 0, 15, 4).hex("Limit", 16, 31, 4);

    secondaryStatus(view, node, reg::kSecondaryStatus);

    RegisterBuilder memory(view, node, "Memory behind bridge", reg::kMemoryBase, 4);
    memory.field("", 0, 31, rangeText(memory.bits(4, 15) << 20, (memory.bits(20, 31) << 20) | 0xFFFFF, 8, 32));

    RegisterBuilder prefetch(view, node, "Prefetchable memory behind bridge", reg::kPrefetchBase, 4);
    RegisterBuilder baseUpper(view, node, "Prefetchable base upper", reg::kPrefetchBaseUpper, 4);
    RegisterBuilder limitUpper(view, node, "Prefetchable limit upper", reg::kPrefetchBaseUpper + 4, 4);
    if (prefetch.read()) {
        std::uint64_t base = prefetch.bits(4, 15) << 20;
        std::uint64_t limit = (prefetch.bits(20, 31) << 20) | 0xFFFFF;
        const bool wide = prefetch.bits(0, 3) == kWindow64;
        if (wide && baseUpper.read() && limitUpper.read()) {
            base |= baseUpper.value() << 32;
            limit |= limitUpper.value() << 32;
        }
        prefetch.field("", 0, 31, rangeText(base, limit, wide ? 16 : 8, wide ? 64 : 32));
    }
    baseUpper.hex("", 0, 31, 8);
    limitUpper.hex("", 0, 31, 8);
}

void bridgeControl(const ConfigView& view, Node& node)
{
    RegisterBuilder(view, node, "BridgeCtl", reg::kBridgeControl, 2)
        .flag("Parity", 0)
        .flag("SERR", 1)
        .flag("NoISA", 2)
        .flag("VGA", 3)
        .flag("VGA16", 4)
        .flag("MAbort", 5)
        .flag(">Reset", 6)
        .flag("FastB2B", 7)
        .flag("PriDiscTmr", 8)
        .flag("SecDiscTmr", 9)
        .flag("DiscTmrStat", 10)
        .flag("DiscTmrSERREn", 11);
}

std::string cardbusRange(std::uint64_t base, std::uint64_t limit)
{
    return FormatText("%08llx-%08llx", static_cast<unsigned long long>(base), static_cast<unsigned long long>(limit));
}

void cardbus(const ConfigView& view, Node& node)
{
    RegisterBuilder(view, node, "Capabilities", reg::kCardbusCapabilityPointer, 1).hex("", 0, 7, 2);
    secondaryStatus(view, node, reg::kCardbusSecondaryStatus);
    RegisterBuilder(view, node, "Bus", reg::kCardbusPrimaryBus, 4)
        .hex("primary", 0, 7, 2, '=')
        .hex("secondary", 8, 15, 2, '=')
        .hex("subordinate", 16, 23, 2, '=')
        .number("sec-latency", 24, 31, '=');
    for (unsigned window = 0; window < 2; ++window) {
        const std::size_t at = reg::kCardbusMemory0 + 8 * window;
        RegisterBuilder memory(view, node, "Memory window " + std::to_string(window), at, 8);
        // Bridge Control bits 8 and 9 make the two memory windows prefetchable.
        const bool prefetchable = (view.u16(reg::kCardbusBridgeControl) >> (kCardbusPrefetch0 + window)) & 1u;
        memory.field("", 0, 63,
                     cardbusRange(memory.bits(12, 31) << 12, (memory.bits(44, 63) << 12) | 0xFFF) +
                         (prefetchable ? " (prefetchable)" : ""));
    }
    for (unsigned window = 0; window < 2; ++window) {
        const std::size_t at = reg::kCardbusIo0 + 8 * window;
        RegisterBuilder io(view, node, "I/O window " + std::to_string(window), at, 8);
        io.field("", 0, 63, cardbusRange(io.bits(2, 31) << 2, (io.bits(34, 63) << 2) | 3));
    }
    interrupt(view, node);
    RegisterBuilder(view, node, "BridgeCtl", reg::kCardbusBridgeControl, 2)
        .flag("Parity", 0)
        .flag("SERR", 1)
        .flag("ISA", 2)
        .flag("VGA", 3)
        .flag("MAbort", 5)
        .flag(">Reset", 6)
        .flag("16bInt", 7)
        .flag("PostWrite", 10);
    RegisterBuilder(view, node, "Subsystem", reg::kCardbusSubsystemVendor, 4)
        .hex("Vendor", 0, 15, 4)
        .hex("Device", 16, 31, 4);
    RegisterBuilder(view, node, "16-bit legacy interface ports at", reg::kCardbusLegacyBase, 4).hex("", 0, 15, 4);
}

} // namespace

Node DecodeHeader(const ConfigView& view)
{
    Node node;
    node.kind = NodeKind::Header;
    const unsigned layout = view.u8(reg::kHeaderType) & reg::kLayoutMask;
    static constexpr std::array<const char*, 3> kNames{"Header (type 0, device)", "Header (type 1, PCI-to-PCI bridge)",
                                                       "Header (type 2, CardBus bridge)"};
    node.name = layout < kNames.size() ? kNames[layout] : FormatText("Header (type %u, unknown)", layout);
    identity(view, node);
    switch (layout) {
    case reg::kLayoutDevice: {
        baseAddresses(view, node, kDeviceBars);
        RegisterBuilder(view, node, "CardBus CIS", reg::kCardbusCis, 4).hex("", 0, 31, 8);
        RegisterBuilder(view, node, "Subsystem", reg::kSubsystemVendor, 4)
            .hex("Vendor", 0, 15, 4)
            .hex("Device", 16, 31, 4);
        romAddress(view, node, reg::kRomAddress);
        RegisterBuilder(view, node, "Capabilities", reg::kCapabilityPointer, 1).hex("", 0, 7, 2);
        interrupt(view, node);
        // Both count in units of 250 ns.
        RegisterBuilder minGnt(view, node, "Min Gnt", reg::kMinGnt, 1);
        minGnt.field("min", 0, 7, std::to_string(minGnt.value() * 250) + "ns");
        RegisterBuilder maxLat(view, node, "Max Lat", reg::kMaxLat, 1);
        maxLat.field("max", 0, 7, std::to_string(maxLat.value() * 250) + "ns");
        break;
    }
    case reg::kLayoutBridge:
        baseAddresses(view, node, kBridgeBars);
        bridgeWindows(view, node);
        RegisterBuilder(view, node, "Capabilities", reg::kCapabilityPointer, 1).hex("", 0, 7, 2);
        romAddress(view, node, reg::kBridgeRomAddress);
        interrupt(view, node);
        bridgeControl(view, node);
        break;
    case reg::kLayoutCardbus:
        baseAddresses(view, node, kCardbusBars);
        cardbus(view, node);
        break;
    default:
        // A layout no PCI standard defines: only the common first 16 bytes are known.
        break;
    }
    return node;
}

std::string SizeText(std::uint64_t bytes)
{
    static constexpr std::array<const char*, 7> kUnits{"", "K", "M", "G", "T", "P", "E"};
    std::size_t unit = 0;
    while (unit + 1 < kUnits.size() && bytes >= 1024 && bytes % 1024 == 0) {
        bytes /= 1024;
        ++unit;
    }
    return std::to_string(bytes) + kUnits[unit];
}

} // namespace decode
