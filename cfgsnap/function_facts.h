// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the system knows of one function beyond its configuration space (the bound driver, the
// modules that could drive it, its IOMMU group, NUMA node and slot, each region's size, the link
// state the kernel reports ...), each fact with where it came from. A fact that the source does
// not hold is absent, and reads "not known": nothing is ever filled in with a default.
//
// The answer of IOCTL_READ_FUNCTION_FACTS carries them as text, UTF-8, no terminating NUL:
//
//   slotweave-function-facts 1\n
//   <key>\t<source>\t<value>\n        one line per known fact, in any order
//
// A key is one of the names below; the source is one of kSource*; the value holds no tab, line
// break or other control character (the writer turns each into a blank) and is at most
// kMaxFactValue bytes. A reader ignores keys it does not know and lines it cannot read; the
// number after the name goes up only when a reader of the old layout would misread the new one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfgsnap {

inline constexpr std::string_view kFactsHeader = "slotweave-function-facts 1";
// Far above what any one fact takes, and a bound on what a saved line can make the answer hold.
inline constexpr std::size_t kMaxFactValue = 512;
// The room a caller gives the request: every fact at its longest fits.
inline constexpr std::size_t kFunctionFactsSize = 32 * 1024;

// Where a fact came from.
inline constexpr std::string_view kSourceLibpci = "libpci";
inline constexpr std::string_view kSourceSysfs = "sysfs";
inline constexpr std::string_view kSourceLibkmod = "libkmod";
inline constexpr std::string_view kSourceSavedBus = "saved bus";

namespace fact {
inline constexpr std::string_view kDriver = "Driver";           // "virtio-pci"
inline constexpr std::string_view kModules = "Modules";         // "nvme, vfio-pci" (empty: none)
inline constexpr std::string_view kIommuGroup = "IOMMUGroup";   // "12"
inline constexpr std::string_view kNumaNode = "NUMANode";       // "0", or "-1" for none
inline constexpr std::string_view kPhySlot = "PhySlot";         // "3"
inline constexpr std::string_view kLabel = "Label";             // "Onboard LAN"
inline constexpr std::string_view kModuleAlias = "ModuleAlias"; // "pci:v00001AF4d00001041sv..."
inline constexpr std::string_view kLinkSpeed = "LinkSpeed";     // "8.0 GT/s PCIe"
inline constexpr std::string_view kLinkWidth = "LinkWidth";     // "4"
inline constexpr std::string_view kMaxLinkSpeed = "MaxLinkSpeed";
inline constexpr std::string_view kMaxLinkWidth = "MaxLinkWidth";
inline constexpr std::string_view kPowerState = "PowerState";         // "D0"
inline constexpr std::string_view kEnable = "Enable";                 // "1"
inline constexpr std::string_view kSriovNumVfs = "SRIOVNumVFs";       // "0"
inline constexpr std::string_view kSriovTotalVfs = "SRIOVTotalVFs";   // "8"
inline constexpr std::string_view kAerCorrectable = "AERCorrectable"; // "RxErr 0, BadTLP 0, ..."
inline constexpr std::string_view kAerFatal = "AERFatal";
inline constexpr std::string_view kAerNonFatal = "AERNonFatal";
} // namespace fact

// Regions 0-5 are the base address registers, 6 the expansion ROM.
inline constexpr unsigned kRomRegion = 6;
inline constexpr unsigned kRegionCount = 7;
// "Region0Size": bytes, in decimal. "Region0Flags": the kernel's resource flags, "0x40200".
[[nodiscard]] std::string RegionSizeKey(unsigned region);
[[nodiscard]] std::string RegionFlagsKey(unsigned region);

struct Fact {
    std::string key;
    std::string source;
    std::string value;
};

class FunctionFacts {
public:
    // Replaces a fact of the same key.
    void set(std::string_view key, std::string_view source, std::string_view value);
    [[nodiscard]] const Fact* find(std::string_view key) const;
    [[nodiscard]] const std::vector<Fact>& all() const { return m_facts; }
    [[nodiscard]] bool empty() const { return m_facts.empty(); }
    // A region's size in bytes, where a source gave it.
    [[nodiscard]] std::optional<std::uint64_t> regionSize(unsigned region) const;

private:
    std::vector<Fact> m_facts;
};

[[nodiscard]] std::string EncodeFacts(const FunctionFacts& facts);
// Nothing when the text does not begin with kFactsHeader.
[[nodiscard]] std::optional<FunctionFacts> DecodeFacts(std::string_view text);

} // namespace cfgsnap
