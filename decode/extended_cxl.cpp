// SPDX-License-Identifier: GPL-2.0-or-later
// The designated vendor-specific structures of CXL: device, function map, port extensions,
// global persistent flush, flex bus port, register locator and multi-logical device.
#include "decode/extended_family.h"

#include "decode/register_builder.h"

#include <array>
#include <initializer_list>

namespace decode::ext {
namespace {

// The structures' IDs, in the designated header's second word.
constexpr std::uint16_t kCxlDevice = 0;
constexpr std::uint16_t kCxlFunctionMap = 2;
constexpr std::uint16_t kCxlPortExtensions = 3;
constexpr std::uint16_t kCxlFlushPort = 4;
constexpr std::uint16_t kCxlFlushDevice = 5;
constexpr std::uint16_t kCxlFlexBus = 7;
constexpr std::uint16_t kCxlRegisterLocator = 8;
constexpr std::uint16_t kCxlMultiLogical = 9;

constexpr std::size_t kCxlDeviceLength = 0x38;
constexpr std::size_t kCxlCapability = 0x0A; // 16 bits each
constexpr std::size_t kCxlControl = 0x0C;
constexpr std::size_t kCxlStatus = 0x0E;
constexpr std::size_t kCxlStatus2 = 0x12;
constexpr std::size_t kCxlCapability2 = 0x16;
constexpr std::size_t kCxlRanges = 0x18; // two, each size high, size low, base high, base low
constexpr std::size_t kCxlRangeSize = 0x10;
constexpr unsigned kCxlRangeCount = 2;
constexpr std::uint64_t kCxlRangeMask = ~std::uint64_t{0x0FFFFFFF}; // ranges are in 256 MB units
constexpr std::uint64_t kCxlCacheUnitNone = 0;
constexpr std::uint64_t kCxlCacheUnit64K = 1;
constexpr std::uint64_t kCxlCacheUnit1M = 2;

std::string Word(std::initializer_list<const char*> words, std::uint64_t code)
{
    if (code < words.size())
        return *(words.begin() + code);
    return "??" + std::to_string(code);
}

void CxlCacheSize(Context& c)
{
    RegisterBuilder reg(c.view, c.node, "Cache Size", c.at(kCxlCapability2), 2);
    const std::uint64_t unit = reg.bits(0, 3);
    const std::uint64_t size = reg.bits(8, 15);
    // lspci joins "Not Reported" with a space and a size with a colon.
    if (unit == kCxlCacheUnitNone)
        reg.field("", 0, 15, "Not Reported");
    else if (unit == kCxlCacheUnit64K)
        reg.field("", 0, 15, Hex(size << 16, 8), ':');
    else if (unit == kCxlCacheUnit1M)
        reg.field("", 0, 15, Hex(size << 20, 8), ':');
    else
        reg.field("", 0, 15, std::to_string(size) + " of unknown unit size (" + std::to_string(unit) + ")", ':');
}

void CxlRange(Context& c, unsigned index)
{
    const std::size_t at = c.at(kCxlRanges + kCxlRangeSize * index);
    if (!c.view.has(at, kCxlRangeSize)) {
        c.node.cutOff = true;
        return;
    }
    static constexpr std::array<const char*, kCxlRangeCount> kLabels{"Range1", "Range2"};
    const char* label = kLabels[index];
    const std::uint64_t size = (std::uint64_t{c.view.u32(at)} << 32 | c.view.u32(at + 4)) & kCxlRangeMask;
    const std::uint64_t base = std::uint64_t{c.view.u32(at + 8)} << 32 | c.view.u32(at + 12);
    static constexpr std::array<unsigned, 8> kInterleave{0, 256, 4096, 512, 1024, 2048, 8192, 16384};
    RegisterBuilder reg(c.view, c.node, label, at + 4, 4);
    const std::uint64_t interleave = reg.bits(8, 12);
    reg.field("", 28, 31, Hex(base, 16) + "-" + Hex(base + size - 1, 16), ':')
        .flag("Valid", 0)
        .flag("Active", 1)
        .field("Type", 2, 4, Word({"Volatile", "Non-volatile", "CDAT"}, reg.bits(2, 4)), '=')
        .field("Class", 5, 7, Word({"DRAM", "Storage", "CDAT"}, reg.bits(5, 7)), '=')
        .field("interleave", 8, 12,
               interleave < kInterleave.size() ? std::to_string(kInterleave[interleave])
                                               : "??" + std::to_string(interleave),
               '=')
        .field("timeout", 13, 15, std::to_string(1U << (reg.bits(13, 15) * 2)) + "s", '=');
}

void DecodeCxlDevice(Context& c)
{
    RegisterBuilder(c.view, c.node, "CXLCap", c.at(kCxlCapability), 2)
        .flag("Cache", 0)
        .flag("IO", 1)
        .flag("Mem", 2)
        .flag("Mem HW Init", 3)
        .number("HDMCount", 4, 5)
        .flag("Viral", 14);
    RegisterBuilder(c.view, c.node, "CXLCtl", c.at(kCxlControl), 2)
        .flag("Cache", 0)
        .flag("IO", 1)
        .flag("Mem", 2)
        .number("Cache SF Cov", 3, 7)
        .number("Cache SF Gran", 8, 10)
        .flag("Cache Clean", 11)
        .flag("Viral", 14);
    RegisterBuilder(c.view, c.node, "CXLSta", c.at(kCxlStatus), 2).flag("Viral", 14);
    RegisterBuilder(c.view, c.node, "CXLSta2", c.at(kCxlStatus2), 2)
        .flag("ResetComplete", 1)
        .flag("ResetError", 2)
        .flag("PMComplete", 15);
    CxlCacheSize(c);
    for (unsigned range = 0; range < kCxlRangeCount; ++range)
        CxlRange(c, range);
}

constexpr std::size_t kFunctionMaps = 0x0C; // eight dwords
constexpr unsigned kFunctionMapCount = 8;

void DecodeCxlFunctionMap(Context& c)
{
    static constexpr std::array<const char*, kFunctionMapCount> kLabels{
        "FuncMap 0", "FuncMap 1", "FuncMap 2", "FuncMap 3", "FuncMap 4", "FuncMap 5", "FuncMap 6", "FuncMap 7"};
    for (unsigned map = 0; map < kFunctionMapCount; ++map)
        RegisterBuilder(c.view, c.node, kLabels[map], c.at(kFunctionMaps + 4 * map), 4).hex("", 0, 31, 8, ':');
}

constexpr std::size_t kPortExtensionsLength = 0x28;
constexpr std::size_t kPortStatus = 0x0A;     // 16 bits
constexpr std::size_t kPortControl = 0x0C;    // 16 bits
constexpr std::size_t kPortBusBase = 0x0E;    // 8 bits, the limit follows
constexpr std::size_t kPortMemoryBase = 0x10; // 16 bits, the limit follows

void DecodeCxlPortExtensions(Context& c, std::size_t length)
{
    if (length < kPortExtensionsLength) {
        KeepBytes(c);
        return;
    }
    RegisterBuilder(c.view, c.node, "CXLPortSta", c.at(kPortStatus), 2).flag("PMComplete", 0);
    RegisterBuilder(c.view, c.node, "CXLPortCtl", c.at(kPortControl), 2)
        .flag("UnmaskSBR", 0)
        .flag("UnmaskLinkDisable", 1)
        .flag("AltMem", 2)
        .flag("AltBME", 3)
        .flag("ViralEnable", 14);
    RegisterBuilder bus(c.view, c.node, "AlternateBus", c.at(kPortBusBase), 2);
    bus.field("", 0, 15, Hex(bus.bits(0, 7), 2) + "-" + Hex(bus.bits(8, 15), 2), ':');
    RegisterBuilder memory(c.view, c.node, "AlternateMem", c.at(kPortMemoryBase), 4);
    memory.field("", 0, 31, Hex(memory.bits(0, 15), 4) + "-" + Hex(memory.bits(16, 31), 4), ':');
}

// A time as a base in bits 0-3 and a scale in bits 8-11: 1, 10 or 100 of us, ms or s.
std::string FlushTime(std::uint64_t base, std::uint64_t scale)
{
    static constexpr std::array<std::uint64_t, 3> kFactors{1, 10, 100};
    static constexpr std::array<const char*, 3> kUnits{"us", "ms", "s"};
    constexpr std::uint64_t kLargestScale = 7; // 10 s
    if (scale > kLargestScale)
        return "Reserved time scale encoding " + Hex(scale, 1);
    return std::to_string(base * kFactors[scale % 3]) + kUnits[scale / 3];
}

constexpr std::size_t kFlushPhase1 = 0x0C; // 16 bits each
constexpr std::size_t kFlushPhase2 = 0x0E;
constexpr std::size_t kFlushDuration = 0x0A; // 16 bits
constexpr std::size_t kFlushPower = 0x0C;

void FlushTimeRegister(Context& c, const char* label, std::size_t relative)
{
    RegisterBuilder reg(c.view, c.node, label, c.at(relative), 2);
    reg.field("", 0, 11, FlushTime(reg.bits(0, 3), reg.bits(8, 11)), ':');
}

void DecodeCxlFlushPort(Context& c)
{
    FlushTimeRegister(c, "GPF Phase 1 Timeout", kFlushPhase1);
    FlushTimeRegister(c, "GPF Phase 2 Timeout", kFlushPhase2);
}

void DecodeCxlFlushDevice(Context& c)
{
    FlushTimeRegister(c, "GPF Phase 2 Duration", kFlushDuration);
    RegisterBuilder power(c.view, c.node, "GPF Phase 2 Power", c.at(kFlushPower), 4);
    power.field("", 0, 31, std::to_string(power.value()) + "mW", ':');
}

constexpr std::size_t kFlexCapability = 0x0A; // 16 bits each
constexpr std::size_t kFlexControl = 0x0C;
constexpr std::size_t kFlexStatus = 0x0E;
constexpr std::size_t kFlexModifiedTs = 0x10;
constexpr std::size_t kFlexCapability2 = 0x14; // from revision 2 on
constexpr std::size_t kFlexControl2 = 0x18;
constexpr std::size_t kFlexStatus2 = 0x1C;
constexpr unsigned kFlexLatencyOptimized = 2; // the revision that adds 256-byte and PBR flits

RegisterBuilder& FlexProtocols(RegisterBuilder& reg)
{
    return reg.flag("Cache", 0).flag("IO", 1).flag("Mem", 2);
}

RegisterBuilder& FlexFlits(RegisterBuilder& reg, unsigned revision)
{
    if (revision >= kFlexLatencyOptimized)
        reg.flag("256BFlit", 13).flag("PBRFlit", 14);
    return reg;
}

void DecodeCxlFlexBus(Context& c, unsigned revision)
{
    if (revision < 1) {
        KeepBytes(c);
        return;
    }
    RegisterBuilder capability(c.view, c.node, "FBCap", c.at(kFlexCapability), 2);
    FlexFlits(FlexProtocols(capability).flag("68BFlit", 5).flag("MltLogDev", 6), revision);
    RegisterBuilder control(c.view, c.node, "FBCtl", c.at(kFlexControl), 2);
    FlexProtocols(control)
        .flag("SynHdrByp", 3)
        .flag("DrftBuf", 4)
        .flag("68BFlit", 5)
        .flag("MltLogDev", 6)
        .flag("RCD", 7)
        .flag("Retimer1", 8)
        .flag("Retimer2", 9);
    FlexFlits(control, revision);
    RegisterBuilder status(c.view, c.node, "FBSta", c.at(kFlexStatus), 2);
    FlexProtocols(status).flag("SynHdrByp", 3).flag("DrftBuf", 4).flag("68BFlit", 5).flag("MltLogDev", 6);
    FlexFlits(status, revision);
    RegisterBuilder(c.view, c.node, "FBModTS", c.at(kFlexModifiedTs), 4).hex("Received FB Data", 0, 23, 6, ':');
    if (revision < kFlexLatencyOptimized)
        return;
    RegisterBuilder(c.view, c.node, "FBCap2", c.at(kFlexCapability2), 4).flag("NOPHint", 0);
    RegisterBuilder(c.view, c.node, "FBCtl2", c.at(kFlexControl2), 4).flag("NOPHint", 0);
    RegisterBuilder(c.view, c.node, "FBSta2", c.at(kFlexStatus2), 4).hex("NOPHintInfo", 0, 1, 1, ':');
}

constexpr std::size_t kLocatorBlocks = 0x0C; // eight bytes each, to the structure's end
constexpr std::size_t kLocatorBlockSize = 8;
constexpr unsigned kMaxLocatorBlocks = 8;
constexpr std::uint64_t kBlockEmpty = 0;
constexpr std::uint64_t kBlockVendorSpecific = 0xFF;

std::string BlockName(std::uint64_t id)
{
    static constexpr std::array<const char*, 5> kNames{"empty", "component registers", "BAR virtualization",
                                                       "CXL device registers", "CPMU registers"};
    if (id < kNames.size())
        return kNames[id];
    return id == kBlockVendorSpecific ? "vendor-specific" : "<?>";
}

void DecodeCxlRegisterLocator(Context& c, std::size_t length)
{
    static constexpr std::array<const char*, kMaxLocatorBlocks> kLabels{"Block1", "Block2", "Block3", "Block4",
                                                                        "Block5", "Block6", "Block7", "Block8"};
    for (unsigned block = 0; block < kMaxLocatorBlocks; ++block) {
        const std::size_t relative = kLocatorBlocks + kLocatorBlockSize * block;
        if (relative + kLocatorBlockSize > length)
            return;
        RegisterBuilder reg(c.view, c.node, kLabels[block], c.at(relative), kLocatorBlockSize);
        if (!reg.read() || reg.bits(8, 15) == kBlockEmpty)
            continue;
        reg.field("BIR", 0, 2, "bar" + std::to_string(reg.bits(0, 2)), ':')
            .field("ID", 8, 15, BlockName(reg.bits(8, 15)), ':')
            .field("offset", 16, 63, Hex(reg.value() & ~std::uint64_t{0xFFFF}, 16), ':');
    }
    if (length > kLocatorBlocks + kLocatorBlockSize * kMaxLocatorBlocks)
        KeepBytes(c);
}

constexpr std::size_t kLogicalDevices = 0x0A; // 16 bits
constexpr std::uint64_t kMaxLogicalDevices = 16;

void DecodeCxlMultiLogical(Context& c)
{
    RegisterBuilder reg(c.view, c.node, "NumLogDevs", c.at(kLogicalDevices), 2);
    // Counts above 16 are reserved, and 0 says nothing.
    if (reg.value() >= 1 && reg.value() <= kMaxLogicalDevices)
        reg.number("", 0, 15, ':');
}

} // namespace

void DecodeCxlStructure(Context& c, std::uint16_t id, unsigned revision, std::size_t length)
{
    switch (id) {
    case kCxlDevice:
        // Revision 0 is CXL 1.1's layout, which lspci does not read either.
        if (revision >= 1 && length >= kCxlDeviceLength)
            DecodeCxlDevice(c);
        else
            KeepBytes(c);
        return;
    case kCxlFunctionMap:
        DecodeCxlFunctionMap(c);
        return;
    case kCxlPortExtensions:
        DecodeCxlPortExtensions(c, length);
        return;
    case kCxlFlushPort:
        DecodeCxlFlushPort(c);
        return;
    case kCxlFlushDevice:
        DecodeCxlFlushDevice(c);
        return;
    case kCxlFlexBus:
        DecodeCxlFlexBus(c, revision);
        return;
    case kCxlRegisterLocator:
        DecodeCxlRegisterLocator(c, length);
        return;
    case kCxlMultiLogical:
        DecodeCxlMultiLogical(c);
        return;
    default:
        KeepBytes(c);
    }
}

} // namespace decode::ext
