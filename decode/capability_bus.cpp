// SPDX-License-Identifier: GPL-2.0-or-later
// The capabilities of the buses before PCI Express: AGP, PCI-X (a device's and a bridge's
// layouts differ) and HyperTransport (whose layout its command register's type picks).
#include "decode/standard_family.h"

#include "decode/register_builder.h"

#include <array>

namespace decode::std_cap {
namespace {

// AGP (PCI_AGP_*).
constexpr std::size_t kAgpVersion = 0x02; // 8 bits: major in 4-7, minor in 0-3
constexpr std::size_t kAgpStatus = 0x04;  // 32 bits
constexpr std::size_t kAgpCommand = 0x08; // 32 bits
constexpr unsigned kAgp3Mode = 3;         // status bit: the rates count in AGP3's units

// PCI-X (PCI_PCIX_*).
constexpr std::size_t kPcixCommand = 0x02;         // 16 bits, a device's
constexpr std::size_t kPcixStatus = 0x04;          // 32 bits, a device's
constexpr std::size_t kPcixSecondaryStatus = 0x02; // 16 bits, a bridge's
constexpr std::size_t kPcixBridgeStatus = 0x04;    // 32 bits
constexpr std::size_t kPcixUpstream = 0x08;        // 32 bits: split transaction control
constexpr std::size_t kPcixDownstream = 0x0C;      // 32 bits

constexpr std::array<unsigned, 8> kMaxOutstanding{1, 2, 3, 4, 8, 12, 16, 32};

// HyperTransport (PCI_HT_*).
constexpr std::size_t kHtCommand = 0x02;     // 16 bits: the type in 11-15 (13-15 for the interfaces)
constexpr unsigned kHtTypeRevision = 0x11;   // a block that gives the revision in its low byte
constexpr unsigned kHtTypeMsiMapping = 0x15; // where MSIs are mapped on HyperTransport
constexpr unsigned kHtMsiFixed = 1;          // command bit: the mapping is at the fixed address
constexpr std::size_t kHtMsiAddress = 0x04;  // 64 bits, its low 20 reserved
constexpr std::uint64_t kHtMsiAddressMask = ~std::uint64_t{0xFFFFF};

std::string agpRate(unsigned rate, bool agp3)
{
    std::string text;
    for (unsigned i = 0; i <= 2; ++i) {
        if (rate & (1u << i)) {
            if (!text.empty())
                text += ',';
            text += "x" + std::to_string(1u << (i + (agp3 ? 2 : 0)));
        }
    }
    return text.empty() ? "<none>" : text;
}

std::string htWidth(unsigned code)
{
    static constexpr std::array<const char*, 8> kWidths{"8bit", "16bit", "[2]", "32bit", "2bit", "4bit", "[6]", "N/C"};
    return kWidths[code & 7u];
}

std::string htFrequency(unsigned code)
{
    static constexpr std::array<const char*, 16> kFrequencies{
        "200MHz", "300MHz", "400MHz", "500MHz", "600MHz", "800MHz", "1.0GHz", "1.2GHz",
        "1.4GHz", "1.6GHz", "[a]",    "[b]",    "[c]",    "[d]",    "[e]",    "Vend"};
    return kFrequencies[code & 0xFu];
}

// HyperTransport revision 1.03 (0x22) added the registers past the
// revision, and a few bits to the earlier ones.
constexpr unsigned kHtRevision103 = 0x22;

struct HtLink {
    const char* control;
    const char* config;
    const char* frequency;
    const char* error;
    const char* capability;
    std::size_t controlAt;   // its configuration follows 2 bytes later
    std::size_t frequencyAt; // frequency and error in one byte, the capability after it
};

void htLinkControl(Context& c, const char* name, std::size_t offset, bool revision103)
{
    RegisterBuilder reg(c.view, c.node, name, c.at(offset), 2);
    reg.flag("CFlE", 1)
        .flag("CST", 2)
        .flag("CFE", 3)
        .flag("<LkFail", 4)
        .flag("Init", 5)
        .flag("EOC", 6)
        .flag("TXO", 7)
        .hex("<CRCErr", 8, 11, 1, '=');
    if (revision103)
        reg.flag("IsocEn", 12).flag("LSEn", 13).flag("ExtCTL", 14).flag("64b", 15);
}

void htLinkConfig(Context& c, const char* name, std::size_t offset, bool revision103)
{
    RegisterBuilder reg(c.view, c.node, name, c.at(offset), 2);
    reg.field("MLWI", 0, 2, htWidth(static_cast<unsigned>(reg.bits(0, 2))), '=')
        .field("MLWO", 4, 6, htWidth(static_cast<unsigned>(reg.bits(4, 6))), '=')
        .field("LWI", 8, 10, htWidth(static_cast<unsigned>(reg.bits(8, 10))), '=')
        .field("LWO", 12, 14, htWidth(static_cast<unsigned>(reg.bits(12, 14))), '=');
    if (revision103)
        reg.flag("DwFcIn", 3).flag("DwFcOut", 7).flag("DwFcInEn", 11).flag("DwFcOutEn", 15);
}

void htFrequencyAndErrors(Context& c, const HtLink& link)
{
    RegisterBuilder frequency(c.view, c.node, link.frequency, c.at(link.frequencyAt), 1);
    frequency.field("", 0, 3, htFrequency(static_cast<unsigned>(frequency.bits(0, 3))));
    RegisterBuilder error(c.view, c.node, link.error, c.at(link.frequencyAt), 1);
    error.flag("<Prot", 4).flag("<Ovfl", 5).flag("<EOC", 6).flag("CTLTm", 7);
    RegisterBuilder capability(c.view, c.node, link.capability, c.at(link.frequencyAt + 1), 2);
    capability.flag("200MHz", 0)
        .flag("300MHz", 1)
        .flag("400MHz", 2)
        .flag("500MHz", 3)
        .flag("600MHz", 4)
        .flag("800MHz", 5)
        .flag("1.0GHz", 6)
        .flag("1.2GHz", 7)
        .flag("1.4GHz", 8)
        .flag("1.6GHz", 9)
        .flag("Vend", 15);
}

void htFeatures(RegisterBuilder& reg)
{
    reg.flag("IsocFC", 0).flag("LDTSTOP", 1).flag("CRCTM", 2).flag("ECTLT", 3).flag("64bA", 4).flag("UIDRD", 5);
}

void htErrorHandling(Context& c, std::size_t offset)
{
    RegisterBuilder reg(c.view, c.node, "Error Handling", c.at(offset), 2);
    reg.flag("PFlE", 0)
        .flag("OFlE", 1)
        .flag("PFE", 2)
        .flag("OFE", 3)
        .flag("EOCFE", 4)
        .flag("RFE", 5)
        .flag("CRCFE", 6)
        .flag("SERRFE", 7)
        .flag("CF", 8)
        .flag("RE", 9)
        .flag("PNFE", 10)
        .flag("ONFE", 11)
        .flag("EOCNFE", 12)
        .flag("RNFE", 13)
        .flag("CRCNFE", 14)
        .flag("SERRNFE", 15);
}

void htMemoryUpper(Context& c, std::size_t offset)
{
    RegisterBuilder reg(c.view, c.node, "Prefetchable memory behind bridge Upper", c.at(offset), 2);
    reg.field("", 0, 15,
              FormatText("%02x-%02x", static_cast<unsigned>(reg.bits(0, 7)), static_cast<unsigned>(reg.bits(8, 15))));
}

unsigned htRevision(Context& c, std::size_t offset)
{
    RegisterBuilder reg(c.view, c.node, "Revision ID", c.at(offset), 1);
    reg.field("", 0, 7,
              FormatText("%u.%02u", static_cast<unsigned>(reg.bits(5, 7)), static_cast<unsigned>(reg.bits(0, 4))));
    return static_cast<unsigned>(reg.value());
}

// Offsets of the slave/primary interface block (PCI_HT_PRI_*) and the host/secondary one.
constexpr HtLink kPrimaryLinks[] = {
    {"Link Control 0", "Link Config 0", "Link Frequency 0", "Link Error 0", "Link Frequency Capability 0", 0x04, 0x0D},
    {"Link Control 1", "Link Config 1", "Link Frequency 1", "Link Error 1", "Link Frequency Capability 1", 0x08, 0x11},
};
constexpr std::size_t kPrimaryRevision = 0x0C;
constexpr std::size_t kPrimaryFeatures = 0x10; // 8 bits
constexpr std::size_t kPrimaryErrors = 0x16;
constexpr std::size_t kPrimaryMemoryUpper = 0x18;
constexpr std::size_t kPrimaryBusNumber = 0x1A;

constexpr HtLink kSecondaryLink{
    "Link Control", "Link Config", "Link Frequency", "Link Error", "Link Frequency Capability", 0x04, 0x09};
constexpr std::size_t kSecondaryRevision = 0x08;
constexpr std::size_t kSecondaryFeatures = 0x0C; // 16 bits
constexpr std::size_t kSecondaryErrors = 0x12;
constexpr std::size_t kSecondaryMemoryUpper = 0x14;
constexpr unsigned kSecondaryExtendedRegisters = 8; // feature bit: error handling and memory upper exist

void htPrimary(Context& c)
{
    const bool revision103 = c.view.u8(c.at(kPrimaryRevision)) >= kHtRevision103;
    RegisterBuilder command(c.view, c.node, "Command", c.at(kHtCommand), 2);
    command.number("BaseUnitID", 0, 4, '=').number("UnitCnt", 5, 9, '=').flag("MastHost", 10).flag("DefDir", 11);
    if (revision103)
        command.flag("DUL", 12);
    for (const HtLink& link : kPrimaryLinks) {
        htLinkControl(c, link.control, link.controlAt, revision103);
        htLinkConfig(c, link.config, link.controlAt + 2, revision103);
    }
    htRevision(c, kPrimaryRevision);
    if (!revision103)
        return;
    htFrequencyAndErrors(c, kPrimaryLinks[0]);
    RegisterBuilder features(c.view, c.node, "Feature Capability", c.at(kPrimaryFeatures), 1);
    htFeatures(features);
    htFrequencyAndErrors(c, kPrimaryLinks[1]);
    htErrorHandling(c, kPrimaryErrors);
    htMemoryUpper(c, kPrimaryMemoryUpper);
    RegisterBuilder(c.view, c.node, "Bus Number", c.at(kPrimaryBusNumber), 1).hex("", 0, 7, 2);
}

void htSecondary(Context& c)
{
    const bool revision103 = c.view.u8(c.at(kSecondaryRevision)) >= kHtRevision103;
    RegisterBuilder command(c.view, c.node, "Command", c.at(kHtCommand), 2);
    command.flag("WarmRst", 0).flag("DblEnd", 1);
    if (revision103)
        command.number("DevNum", 2, 6, '=')
            .flag("ChainSide", 7)
            .flag("HostHide", 8)
            .flag("Slave", 10)
            .flag("<EOCErr", 11)
            .flag("DUL", 12);
    htLinkControl(c, kSecondaryLink.control, kSecondaryLink.controlAt, revision103);
    htLinkConfig(c, kSecondaryLink.config, kSecondaryLink.controlAt + 2, revision103);
    htRevision(c, kSecondaryRevision);
    if (!revision103)
        return;
    htFrequencyAndErrors(c, kSecondaryLink);
    RegisterBuilder features(c.view, c.node, "Feature Capability", c.at(kSecondaryFeatures), 2);
    htFeatures(features);
    features.flag("ExtRS", kSecondaryExtendedRegisters).flag("UCnfE", 9);
    if (!features.bit(kSecondaryExtendedRegisters))
        return;
    htErrorHandling(c, kSecondaryErrors);
    htMemoryUpper(c, kSecondaryMemoryUpper);
}

// The fields a PCI-X status register starts with in both layouts: the function's own address
// and what its bus can do.
RegisterBuilder& PcixStatusStart(RegisterBuilder& status)
{
    return status
        .field("Dev", 0, 15,
               FormatText("%02x:%02x.%u", static_cast<unsigned>(status.bits(8, 15)),
                          static_cast<unsigned>(status.bits(3, 7)), static_cast<unsigned>(status.bits(0, 2))),
               '=')
        .flag("64bit", 16)
        .flag("133MHz", 17)
        .flag("SCD", 18)
        .flag("USC", 19);
}

} // namespace

void DecodeAgp(Context& c)
{
    c.node.name = c.node.id == 0x0E ? "AGP3" : "AGP";
    RegisterBuilder line(c.view, c.node, "", c.at(kAgpVersion), 1);
    line.field("version", 0, 7,
               FormatText("%x.%x", static_cast<unsigned>(line.bits(4, 7)), static_cast<unsigned>(line.bits(0, 3))));
    const bool agp3 = line.bits(4, 7) >= 3 && c.view.has(c.at(kAgpStatus), 4) &&
                      (c.view.u32(c.at(kAgpStatus)) & (1u << kAgp3Mode)) != 0;

    RegisterBuilder status(c.view, c.node, "Status", c.at(kAgpStatus), 4);
    status.field("RQ", 24, 31, std::to_string(status.bits(24, 31) + 1), '=')
        .flag("Iso", 17)
        .number("ArqSz", 13, 15, '=')
        .number("Cal", 10, 12, '=')
        .flag("SBA", 9)
        .flag("ITACoh", 8)
        .flag("GART64", 7)
        .flag("HTrans", 6)
        .flag("64bit", 5)
        .flag("FW", 4)
        .flag("AGP3", 3)
        .field("Rate", 0, 2, agpRate(static_cast<unsigned>(status.bits(0, 2)), agp3), '=');

    RegisterBuilder command(c.view, c.node, "Command", c.at(kAgpCommand), 4);
    command.field("RQ", 24, 31, std::to_string(command.bits(24, 31) + 1), '=')
        .number("ArqSz", 13, 15, '=')
        .number("Cal", 10, 12, '=')
        .flag("SBA", 9)
        .flag("AGP", 8)
        .flag("GART64", 7)
        .flag("64bit", 5)
        .flag("FW", 4)
        .field("Rate", 0, 2, agpRate(static_cast<unsigned>(command.bits(0, 2)), agp3), '=');
}

void DecodePciX(Context& c)
{
    // A bridge's structure and a device's share their ID but not their registers.
    c.node.name = c.layout == 1 ? "PCI-X bridge device" : "PCI-X non-bridge device";
    if (c.layout == 1) {
        static constexpr std::array<const char*, 8> kFrequency{"conv", "66MHz", "100MHz", "133MHz",
                                                               "?4",   "?5",    "?6",     "?7"};
        RegisterBuilder secondary(c.view, c.node, "Secondary Status", c.at(kPcixSecondaryStatus), 2);
        secondary.flag("64bit", 0)
            .flag("133MHz", 1)
            .flag("SCD", 2)
            .flag("USC", 3)
            .flag("SCO", 4)
            .flag("SRD", 5)
            .field("Freq", 6, 8, kFrequency[secondary.bits(6, 8)], '=');
        RegisterBuilder status(c.view, c.node, "Status", c.at(kPcixBridgeStatus), 4);
        PcixStatusStart(status).flag("SCO", 20).flag("SRD", 21);
        for (const auto& [name, offset] :
             {std::pair{"Upstream", kPcixUpstream}, std::pair{"Downstream", kPcixDownstream}}) {
            RegisterBuilder split(c.view, c.node, name, c.at(offset), 4);
            split.number("Capacity", 0, 15, '=').number("CommitmentLimit", 16, 31, '=');
        }
        return;
    }
    if (c.layout != 0) {
        // PCI-X defines no layout for a CardBus bridge, and lspci shows none.
        c.node.name = "PCI-X";
        KeepBytes(c);
        return;
    }
    RegisterBuilder command(c.view, c.node, "Command", c.at(kPcixCommand), 2);
    command.flag("DPERE", 0)
        .flag("ERO", 1)
        .field("RBC", 2, 3, std::to_string(1u << (9 + command.bits(2, 3))), '=')
        .field("OST", 4, 6, std::to_string(kMaxOutstanding[command.bits(4, 6)]), '=');
    RegisterBuilder status(c.view, c.node, "Status", c.at(kPcixStatus), 4);
    PcixStatusStart(status)
        .field("DC", 20, 20, status.bit(20) ? "bridge" : "simple", '=')
        .field("DMMRBC", 21, 22, std::to_string(1u << (9 + status.bits(21, 22))), '=')
        .field("DMOST", 23, 25, std::to_string(kMaxOutstanding[status.bits(23, 25)]), '=')
        .field("DMCRS", 26, 28, std::to_string(1u << (3 + status.bits(26, 28))), '=')
        .flag("RSCEM", 29)
        .flag("266MHz", 30)
        .flag("533MHz", 31);
}

void DecodeHyperTransport(Context& c)
{
    c.node.name = "HyperTransport";
    RegisterBuilder line(c.view, c.node, "", c.at(kHtCommand), 2);
    if (!line.read())
        return;
    // Bits 13-15 of 000 or 001 make a slave/primary or host/secondary interface block; the
    // other blocks use all five bits 11-15 for their type.
    const auto high = static_cast<unsigned>(line.bits(13, 15));
    if (high == 0) {
        line.field("", 13, 15, "Slave or Primary Interface");
        htPrimary(c);
        return;
    }
    if (high == 1) {
        line.field("", 13, 15, "Host or Secondary Interface");
        htSecondary(c);
        return;
    }
    static constexpr std::array<const char*, 32> kTypes{nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        "Switch",
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        "Interrupt Discovery and Configuration",
                                                        "Revision ID",
                                                        "UnitID Clumping",
                                                        "Extended Configuration Space Access",
                                                        "Address Mapping",
                                                        "MSI Mapping",
                                                        "DirectRoute",
                                                        "VCSet",
                                                        "Retry Mode",
                                                        "X86 (reserved)",
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr};
    const auto type = static_cast<unsigned>(line.bits(11, 15));
    line.field("", 11, 15, kTypes[type] ? kTypes[type] : FormatText("#%02x", type));
    if (type == kHtTypeRevision) {
        line.field(
            "Revision ID", 0, 7,
            FormatText("%u.%02u", static_cast<unsigned>(line.bits(5, 7)), static_cast<unsigned>(line.bits(0, 4))), ':');
    }
    if (type == kHtTypeMsiMapping) {
        line.flag("Enable", 0).flag("Fixed", kHtMsiFixed);
        // A mapping that is not fixed gives its address in the next two dwords.
        if (!line.bit(kHtMsiFixed)) {
            RegisterBuilder base(c.view, c.node, "Mapping Address Base", c.at(kHtMsiAddress), 8);
            base.field("", 20, 63,
                       FormatText("%016llx", static_cast<unsigned long long>(base.value() & kHtMsiAddressMask)));
        }
    }
}

} // namespace decode::std_cap
