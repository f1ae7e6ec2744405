// SPDX-License-Identifier: GPL-2.0-or-later
// Power and timing: power budgeting, processing hints, latency tolerance, L1 PM substates and
// precision time measurement.
#include "decode/extended_family.h"

#include "decode/register_builder.h"

#include <array>

namespace decode::ext {
namespace {

constexpr std::size_t kBudgetDataSelect = 0x04; // 8 bits
constexpr std::size_t kBudgetData = 0x08;
constexpr std::size_t kBudgetCapability = 0x0C; // 8 bits

std::string BudgetScale(std::uint64_t code)
{
    static constexpr std::array<const char*, 4> kScales{"1.0x", "0.1x", "0.01x", "0.001x"};
    return kScales[code & 3];
}

std::string BudgetType(std::uint64_t code)
{
    static constexpr std::array<const char*, 8> kTypes{"PME Aux",
                                                       "Auxiliary",
                                                       "Idle",
                                                       "Sustained",
                                                       "Sustained (Emergency Power Reduction)",
                                                       "Maximum (Emergency Power Reduction)",
                                                       "??6",
                                                       "Maximum"};
    return kTypes[code & 7];
}

std::string BudgetRail(std::uint64_t code)
{
    static constexpr std::array<const char*, 8> kRails{
        "Power (12V)", "Power (3.3V)", "Power (1.5V or 1.8V)", "??3", "??4", "??5", "??6", "Thermal"};
    return kRails[code & 7];
}

} // namespace

void DecodePowerBudgeting(Context& c)
{
    RegisterBuilder(c.view, c.node, "DataSel", c.at(kBudgetDataSelect), 1).hex("", 0, 7, 2, ':');
    RegisterBuilder data(c.view, c.node, "Data", c.at(kBudgetData), 4);
    data.number("BasePower", 0, 7, ':')
        .field("DataScale", 8, 9, BudgetScale(data.bits(8, 9)), ':')
        .number("PMSubState", 10, 12, ':')
        .field("PMState", 13, 14, "D" + std::to_string(data.bits(13, 14)), ':')
        .field("Type", 15, 17, BudgetType(data.bits(15, 17)), ':')
        .field("PowerRail", 18, 20, BudgetRail(data.bits(18, 20)), ':');
    RegisterBuilder(c.view, c.node, "PwrBudCap", c.at(kBudgetCapability), 1).flag("SystemAllocated", 0);
}

namespace {

constexpr std::size_t kHintsCapability = 0x04;
constexpr std::size_t kHintsControl = 0x08;

std::string SteeringTable(std::uint64_t location)
{
    static constexpr std::array<const char*, 4> kLocations{
        "No steering table available", "Steering table in TPH capability structure", "Steering table in MSI-X table",
        "Reserved steering table location"};
    return kLocations[location & 3];
}

} // namespace

void DecodeProcessingHints(Context& c)
{
    // lspci says in sentences which modes are supported; the flags carry its meaning.
    RegisterBuilder capability(c.view, c.node, "TPHCap", c.at(kHintsCapability), 4);
    capability.flag("NoSTMode", 0)
        .flag("IntVecMode", 1)
        .flag("DevSpecMode", 2)
        .flag("ExtTPHReq", 8)
        .field("STTable", 9, 10, SteeringTable(capability.bits(9, 10)), ':')
        .field("STTableSize", 16, 26, std::to_string(capability.bits(16, 26) + 1), ':');
    RegisterBuilder(c.view, c.node, "TPHCtl", c.at(kHintsControl), 4)
        .number("STModeSel", 0, 2, ':')
        .number("TPHReqEn", 8, 9, ':');
}

namespace {

constexpr std::size_t kMaxSnoop = 0x04; // 16 bits each: value in 0-9, scale in 10-12
constexpr std::size_t kMaxNoSnoop = 0x06;

void Latency(Context& c, const char* label, std::size_t relative)
{
    RegisterBuilder reg(c.view, c.node, label, c.at(relative), 2);
    reg.field("", 0, 12,
              std::to_string(reg.bits(0, 9) * LatencyScaleNs(static_cast<unsigned>(reg.bits(10, 12)))) + "ns", ':');
}

} // namespace

void DecodeLatencyTolerance(Context& c)
{
    Latency(c, "Max snoop latency", kMaxSnoop);
    Latency(c, "Max no snoop latency", kMaxNoSnoop);
}

namespace {

constexpr std::size_t kSubstatesCapability = 0x04;
constexpr std::size_t kSubstatesControl1 = 0x08;
constexpr std::size_t kSubstatesControl2 = 0x0C;
constexpr unsigned kPmL12 = 0;
constexpr unsigned kAspmL12 = 2;
constexpr unsigned kLargestThresholdScale = 5;

// T_PowerOn: a value times 2, 10 or 100 us; the fourth scale is reserved.
std::string PowerOnTime(std::uint64_t scale, std::uint64_t value)
{
    static constexpr std::array<std::uint64_t, 3> kMicroseconds{2, 10, 100};
    if (scale >= kMicroseconds.size())
        return "<error>";
    return std::to_string(kMicroseconds[scale] * value) + "us";
}

} // namespace

void DecodeL1Substates(Context& c)
{
    RegisterBuilder capability(c.view, c.node, "L1SubCap", c.at(kSubstatesCapability), 4);
    capability.flag("PCI-PM_L1.2", 0)
        .flag("PCI-PM_L1.1", 1)
        .flag("ASPM_L1.2", 2)
        .flag("ASPM_L1.1", 3)
        .flag("L1_PM_Substates", 4);
    // The timing fields mean something only where L1.2 is supported.
    const bool l12 = capability.bit(kPmL12) || capability.bit(kAspmL12);
    const bool aspmL12 = capability.bit(kAspmL12);
    if (l12)
        capability.field("PortCommonModeRestoreTime", 8, 15, std::to_string(capability.bits(8, 15)) + "us", '=')
            .field("PortTPowerOnTime", 16, 23, PowerOnTime(capability.bits(16, 17), capability.bits(19, 23)), '=');

    RegisterBuilder control1(c.view, c.node, "L1SubCtl1", c.at(kSubstatesControl1), 4);
    control1.flag("PCI-PM_L1.2", 0).flag("PCI-PM_L1.1", 1).flag("ASPM_L1.2", 2).flag("ASPM_L1.1", 3);
    if (l12 && capability.read()) {
        control1.field("T_CommonMode", 8, 15, std::to_string(control1.bits(8, 15)) + "us", '=');
        if (aspmL12) {
            const unsigned scale = static_cast<unsigned>(control1.bits(29, 31));
            control1.field("LTR1.2_Threshold", 16, 31,
                           scale > kLargestThresholdScale
                               ? std::string("<error>")
                               : std::to_string(control1.bits(16, 25) * LatencyScaleNs(scale)) + "ns",
                           '=');
        }
    }
    RegisterBuilder control2(c.view, c.node, "L1SubCtl2", c.at(kSubstatesControl2), 4);
    if (l12 && capability.read())
        control2.field("T_PwrOn", 0, 7, PowerOnTime(control2.bits(0, 1), control2.bits(3, 7)), '=');
}

namespace {

constexpr std::size_t kPtmCapability = 0x04;
constexpr std::size_t kPtmControl = 0x08;
constexpr std::uint64_t kGranularityAbove254 = 0xFF;

std::string Granularity(std::uint64_t value, const char* zero)
{
    if (value == 0)
        return zero;
    if (value == kGranularityAbove254)
        return "Greater than 254ns";
    return std::to_string(value) + "ns";
}

} // namespace

void DecodePrecisionTime(Context& c)
{
    RegisterBuilder capability(c.view, c.node, "PTMCap", c.at(kPtmCapability), 4);
    capability.flag("Requester", 0)
        .flag("Responder", 1)
        .flag("Root", 2)
        .field("PTMClockGranularity", 8, 15, Granularity(capability.bits(8, 15), "Unimplemented"), ':');
    RegisterBuilder control(c.view, c.node, "PTMControl", c.at(kPtmControl), 4);
    control.flag("Enabled", 0)
        .flag("RootSelected", 1)
        .field("PTMEffectiveGranularity", 8, 15, Granularity(control.bits(8, 15), "Unknown"), ':');
}

} // namespace decode::ext
