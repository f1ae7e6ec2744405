// SPDX-License-Identifier: GPL-2.0-or-later
// Address translation and what builds on it, and single root I/O virtualization.
#include "decode/extended_family.h"

#include "decode/register_builder.h"

namespace decode::ext {
namespace {

constexpr std::size_t kAtsCapability = 0x04; // 16 bits each
constexpr std::size_t kAtsControl = 0x06;

constexpr std::size_t kPriControl = 0x04; // 16 bits
constexpr std::size_t kPriStatus = 0x06;  // 16 bits
constexpr std::size_t kPriCapacity = 0x08;
constexpr std::size_t kPriAllocation = 0x0C;

constexpr std::size_t kPasidCapability = 0x04; // 16 bits each
constexpr std::size_t kPasidControl = 0x06;

constexpr std::size_t kIovCapability = 0x04;
constexpr std::size_t kIovControl = 0x08;     // 16 bits
constexpr std::size_t kIovStatus = 0x0A;      // 16 bits
constexpr std::size_t kIovInitialVfs = 0x0C;  // 16 bits
constexpr std::size_t kIovTotalVfs = 0x0E;    // 16 bits
constexpr std::size_t kIovNumberOfVfs = 0x10; // 16 bits
constexpr std::size_t kIovDependency = 0x12;  // 8 bits
constexpr std::size_t kIovFirstOffset = 0x14; // 16 bits
constexpr std::size_t kIovStride = 0x16;      // 16 bits
constexpr std::size_t kIovDeviceId = 0x1A;    // 16 bits
constexpr std::size_t kIovSupportedPages = 0x1C;
constexpr std::size_t kIovSystemPage = 0x20;
constexpr std::size_t kIovBars = 0x24; // six
constexpr unsigned kIovBarCount = 6;
constexpr std::size_t kIovMigrationState = 0x3C;

constexpr unsigned kBarTypeLow = 1; // memory type in bits 1-2
constexpr unsigned kBarType64 = 2;
constexpr unsigned kBarPrefetchable = 3;
constexpr std::uint32_t kBarMemoryMask = 0xFFFFFFF0;
constexpr std::uint32_t kBarUnimplemented = 0xFFFFFFFF;

} // namespace

void DecodeAddressTranslation(Context& c)
{
    RegisterBuilder(c.view, c.node, "ATSCap", c.at(kAtsCapability), 2).hex("Invalidate Queue Depth", 0, 4, 2, ':');
    RegisterBuilder(c.view, c.node, "ATSCtl", c.at(kAtsControl), 2)
        .flag("Enable", 15)
        .hex("Smallest Translation Unit", 0, 4, 2, ':');
}

void DecodePageRequest(Context& c)
{
    RegisterBuilder(c.view, c.node, "PRICtl", c.at(kPriControl), 2).flag("Enable", 0).flag("Reset", 1);
    RegisterBuilder(c.view, c.node, "PRISta", c.at(kPriStatus), 2).flag("RF", 0).flag("UPRGI", 1).flag("Stopped", 8);
    RegisterBuilder(c.view, c.node, "Page Request Capacity", c.at(kPriCapacity), 4).hex("", 0, 31, 8, ':');
    RegisterBuilder(c.view, c.node, "Page Request Allocation", c.at(kPriAllocation), 4).hex("", 0, 31, 8, ':');
}

void DecodeProcessAddressSpaceId(Context& c)
{
    RegisterBuilder(c.view, c.node, "PASIDCap", c.at(kPasidCapability), 2)
        .flag("Exec", 1)
        .flag("Priv", 2)
        .hex("Max PASID Width", 8, 12, 2, ':');
    RegisterBuilder(c.view, c.node, "PASIDCtl", c.at(kPasidControl), 2)
        .flag("Enable", 0)
        .flag("Exec", 1)
        .flag("Priv", 2);
}

namespace {

// A register lspci writes as "Label: value" on a line it shares with others.
void Valued(Context& c, const char* label, std::size_t relative, std::size_t size, bool hex)
{
    RegisterBuilder reg(c.view, c.node, label, c.at(relative), size);
    if (hex)
        reg.hex("", 0, static_cast<unsigned>(8 * size - 1), static_cast<int>(2 * size), ':');
    else
        reg.number("", 0, static_cast<unsigned>(8 * size - 1), ':');
}

void VfBars(Context& c)
{
    for (unsigned bar = 0; bar < kIovBarCount; ++bar) {
        const std::size_t at = c.at(kIovBars + 4 * bar);
        if (!c.view.has(at, 4)) {
            c.node.cutOff = true;
            return;
        }
        const std::uint32_t low = c.view.u32(at);
        // lspci leaves out a BAR that is not implemented or not assigned.
        if (low == 0 || low == kBarUnimplemented)
            continue;
        const bool wide = ((low >> kBarTypeLow) & 3) == kBarType64 && bar + 1 < kIovBarCount;
        RegisterBuilder reg(c.view, c.node, "Region " + std::to_string(bar), at, wide ? 8 : 4);
        if (!reg.read())
            return;
        const std::uint64_t address = reg.value() & ~std::uint64_t{~kBarMemoryMask};
        const std::string text = (wide ? Hex(address, 16) : Hex(address, 8)) + " (" + (wide ? "64" : "32") + "-bit, " +
                                 (reg.bit(kBarPrefetchable) ? "" : "non-") + "prefetchable)";
        reg.field("Memory at", 0, wide ? 63 : 31, text);
        if (wide)
            ++bar;
    }
}

} // namespace

void DecodeSingleRootIov(Context& c)
{
    RegisterBuilder(c.view, c.node, "IOVCap", c.at(kIovCapability), 4)
        .flag("Migration", 0)
        .flag("10BitTagReq", 2)
        .hex("Interrupt Message Number", 21, 31, 3, ':');
    RegisterBuilder(c.view, c.node, "IOVCtl", c.at(kIovControl), 2)
        .flag("Enable", 0)
        .flag("Migration", 1)
        .flag("Interrupt", 2)
        .flag("MSE", 3)
        .flag("ARIHierarchy", 4)
        .flag("10BitTagReq", 5);
    RegisterBuilder(c.view, c.node, "IOVSta", c.at(kIovStatus), 2).flag("Migration", 0);
    Valued(c, "Initial VFs", kIovInitialVfs, 2, false);
    Valued(c, "Total VFs", kIovTotalVfs, 2, false);
    Valued(c, "Number of VFs", kIovNumberOfVfs, 2, false);
    Valued(c, "Function Dependency Link", kIovDependency, 1, true);
    Valued(c, "VF offset", kIovFirstOffset, 2, false);
    Valued(c, "stride", kIovStride, 2, false);
    Valued(c, "Device ID", kIovDeviceId, 2, true);
    Valued(c, "Supported Page Size", kIovSupportedPages, 4, true);
    Valued(c, "System Page Size", kIovSystemPage, 4, true);
    VfBars(c);
    RegisterBuilder migration(c.view, c.node, "VF Migration", c.at(kIovMigrationState), 4);
    migration.field("offset", 3, 31, Hex(migration.value() & ~std::uint64_t{7}, 8), ':').hex("BIR", 0, 2, 1, ':');
}

} // namespace decode::ext
