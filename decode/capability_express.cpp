// SPDX-License-Identifier: GPL-2.0-or-later
// The PCI Express capability: which registers a function has depends on its port type (a link
// for all but the root complex's own functions, a slot for ports that say they have one, root
// registers for root ports and event collectors) and on the capability's version (the second
// set of registers from version 2 on).
#include "decode/standard_family.h"

#include "decode/express_words.h"
#include "decode/register_builder.h"

namespace decode::std_cap {
namespace {

// Offsets from the structure's start, as pciutils' header.h names them (PCI_EXP_*).
constexpr std::size_t kFlags = 0x02;   // 16 bits
constexpr std::size_t kDevCap = 0x04;  // 32 bits
constexpr std::size_t kDevCtl = 0x08;  // 16 bits
constexpr std::size_t kDevSta = 0x0A;  // 16 bits
constexpr std::size_t kLnkCap = 0x0C;  // 32 bits
constexpr std::size_t kLnkCtl = 0x10;  // 16 bits
constexpr std::size_t kLnkSta = 0x12;  // 16 bits
constexpr std::size_t kSltCap = 0x14;  // 32 bits
constexpr std::size_t kSltCtl = 0x18;  // 16 bits
constexpr std::size_t kSltSta = 0x1A;  // 16 bits
constexpr std::size_t kRootCtl = 0x1C; // 16 bits
constexpr std::size_t kRootCap = 0x1E; // 16 bits
constexpr std::size_t kRootSta = 0x20; // 32 bits
constexpr std::size_t kDevCap2 = 0x24; // 32 bits
constexpr std::size_t kDevCtl2 = 0x28; // 16 bits
constexpr std::size_t kDevSta2 = 0x2A; // 16 bits, all reserved
constexpr std::size_t kLnkCap2 = 0x2C; // 32 bits
constexpr std::size_t kLnkCtl2 = 0x30; // 16 bits
constexpr std::size_t kLnkSta2 = 0x32; // 16 bits
constexpr std::size_t kSltCap2 = 0x34; // 32 bits
constexpr std::size_t kSltCtl2 = 0x38; // 16 bits
constexpr std::size_t kSltSta2 = 0x3A; // 16 bits

constexpr unsigned kSecondSetVersion = 2;

using express::PortType;

bool isEndpoint(PortType type)
{
    return type == PortType::Endpoint || type == PortType::LegacyEndpoint;
}

bool hasLink(PortType type)
{
    return type != PortType::RootComplexEndpoint && type != PortType::RootComplexEventCollector;
}

// Ports below which a link goes down: they compare nothing, their partner does.
bool isDownstreamPort(PortType type)
{
    return type == PortType::RootPort || type == PortType::Downstream || type == PortType::PciToExpress;
}

bool canHaveSlot(PortType type)
{
    return isDownstreamPort(type);
}

void capabilityLine(Context& c, PortType type)
{
    RegisterBuilder reg(c.view, c.node, "", c.at(kFlags), 2);
    reg.number("Version", 0, 3).field("Type", 4, 7, express::PortTypeText(static_cast<unsigned>(type)));
    if (canHaveSlot(type))
        reg.flag("Slot", 8);
    reg.hex("MSI", 9, 13, 2);
}

void device(Context& c, PortType type)
{
    RegisterBuilder cap(c.view, c.node, "DevCap", c.at(kDevCap), 4);
    cap.field("MaxPayload", 0, 2, express::PayloadText(static_cast<unsigned>(cap.bits(0, 2))))
        // The field counts the function number's bits it takes: 2^n - 1 phantom functions.
        .field("PhantFunc", 3, 4, std::to_string((1u << cap.bits(3, 4)) - 1));
    // The latencies an endpoint can accept; reserved for the root complex's own functions.
    if (isEndpoint(type))
        cap.field("Latency L0s", 6, 8, express::L0sLatencyText(static_cast<unsigned>(cap.bits(6, 8))))
            .field("L1", 9, 11, express::L1LatencyText(static_cast<unsigned>(cap.bits(9, 11))));
    cap.flag("ExtTag", 5);
    if (isEndpoint(type) || type == PortType::Upstream || type == PortType::ExpressToPci)
        cap.flag("AttnBtn", 12).flag("AttnInd", 13).flag("PwrInd", 14);
    cap.flag("RBE", 15);
    if (isEndpoint(type) || type == PortType::RootComplexEndpoint)
        cap.flag("FLReset", 28);
    if (type == PortType::Endpoint || type == PortType::Upstream || type == PortType::ExpressToPci)
        cap.field(
            "SlotPowerLimit", 18, 27,
            express::PowerLimitText(static_cast<unsigned>(cap.bits(18, 25)), static_cast<unsigned>(cap.bits(26, 27))));
    const bool flr = cap.bit(28);

    RegisterBuilder ctl(c.view, c.node, "DevCtl", c.at(kDevCtl), 2);
    ctl.flag("CorrErr", 0)
        .flag("NonFatalErr", 1)
        .flag("FatalErr", 2)
        .flag("UnsupReq", 3)
        .flag("RlxdOrd", 4)
        .flag("ExtTag", 8)
        .flag("PhantFunc", 9)
        .flag("AuxPwr", 10)
        .flag("NoSnoop", 11);
    if (type == PortType::ExpressToPci)
        ctl.flag("BrConfRtry", 15);
    if ((isEndpoint(type) || type == PortType::RootComplexEndpoint) && flr)
        ctl.flag("FLReset", 15);
    ctl.field("MaxPayload", 5, 7, express::PayloadText(static_cast<unsigned>(ctl.bits(5, 7))))
        .field("MaxReadReq", 12, 14, express::PayloadText(static_cast<unsigned>(ctl.bits(12, 14))));

    RegisterBuilder sta(c.view, c.node, "DevSta", c.at(kDevSta), 2);
    sta.flag("CorrErr", 0)
        .flag("NonFatalErr", 1)
        .flag("FatalErr", 2)
        .flag("UnsupReq", 3)
        .flag("AuxPwr", 4)
        .flag("TransPend", 5);
}

void link(Context& c, PortType type)
{
    RegisterBuilder cap(c.view, c.node, "LnkCap", c.at(kLnkCap), 4);
    const auto aspm = static_cast<unsigned>(cap.bits(10, 11));
    cap.field("Port", 24, 31, "#" + std::to_string(cap.bits(24, 31)))
        .field("Speed", 0, 3, express::LinkSpeedText(static_cast<unsigned>(cap.bits(0, 3))))
        .field("Width", 4, 9, "x" + std::to_string(cap.bits(4, 9)))
        .field("ASPM", 10, 11, express::AspmSupportText(aspm));
    // Exit latencies mean something only for the states the link supports.
    if (aspm & 1u)
        cap.field("Exit Latency L0s", 12, 14, express::L0sLatencyText(static_cast<unsigned>(cap.bits(12, 14))));
    if (aspm & 2u)
        cap.field("L1", 15, 17, express::L1LatencyText(static_cast<unsigned>(cap.bits(15, 17))));
    cap.flag("ClockPM", 18).flag("Surprise", 19).flag("LLActRep", 20).flag("BwNot", 21).flag("ASPMOptComp", 22);
    const auto capSpeed = static_cast<unsigned>(cap.bits(0, 3));
    const auto capWidth = static_cast<unsigned>(cap.bits(4, 9));
    const bool capRead = cap.read();

    RegisterBuilder ctl(c.view, c.node, "LnkCtl", c.at(kLnkCtl), 2);
    ctl.field("ASPM", 0, 1, express::AspmEnabledText(static_cast<unsigned>(ctl.bits(0, 1))));
    if (type == PortType::RootPort || isEndpoint(type) || type == PortType::ExpressToPci ||
        type == PortType::RootComplexEndpoint)
        ctl.field("RCB", 3, 3, ctl.bit(3) ? "128 bytes" : "64 bytes");
    ctl.flag("Disabled", 4)
        .flag("CommClk", 6)
        .flag("ExtSynch", 7)
        .flag("ClockPM", 8)
        .flag("AutWidDis", 9)
        .flag("BWInt", 10)
        .flag("AutBWInt", 11);

    RegisterBuilder sta(c.view, c.node, "LnkSta", c.at(kLnkSta), 2);
    const auto speed = static_cast<unsigned>(sta.bits(0, 3));
    const auto width = static_cast<unsigned>(sta.bits(4, 9));
    // A port's own link status is compared with its capability by the partner, not by itself.
    const bool compare = capRead && !isDownstreamPort(type);
    sta.field("Speed", 0, 3,
              express::LinkSpeedText(speed) + (compare ? express::LinkCompareText(speed, capSpeed) : std::string()))
        .field("Width", 4, 9,
               "x" + std::to_string(width) + (compare ? express::LinkCompareText(width, capWidth) : std::string()))
        .flag("TrErr", 10)
        .flag("Train", 11)
        .flag("SlotClk", 12)
        .flag("DLActive", 13)
        .flag("BWMgmt", 14)
        .flag("ABWMgmt", 15);
}

void slot(Context& c)
{
    RegisterBuilder cap(c.view, c.node, "SltCap", c.at(kSltCap), 4);
    cap.flag("AttnBtn", 0)
        .flag("PwrCtrl", 1)
        .flag("MRL", 2)
        .flag("AttnInd", 3)
        .flag("PwrInd", 4)
        .flag("HotPlug", 6)
        .flag("Surprise", 5)
        .field("Slot", 19, 31, "#" + std::to_string(cap.bits(19, 31)))
        .field("PowerLimit", 7, 16,
               express::PowerLimitText(static_cast<unsigned>(cap.bits(7, 14)), static_cast<unsigned>(cap.bits(15, 16))))
        .flag("Interlock", 17)
        .flag("NoCompl", 18);

    RegisterBuilder ctl(c.view, c.node, "SltCtl", c.at(kSltCtl), 2);
    ctl.flag("AttnBtn", 0)
        .flag("PwrFlt", 1)
        .flag("MRL", 2)
        .flag("PresDet", 3)
        .flag("CmdCplt", 4)
        .flag("HPIrq", 5)
        .flag("LinkChg", 12)
        .field("AttnInd", 6, 7, express::IndicatorText(static_cast<unsigned>(ctl.bits(6, 7))))
        .field("PwrInd", 8, 9, express::IndicatorText(static_cast<unsigned>(ctl.bits(8, 9))))
        .flag("Power", 10)
        .flag("Interlock", 11);

    // Status first, then what changed: lspci names both groups' bits the same way.
    RegisterBuilder sta(c.view, c.node, "SltSta", c.at(kSltSta), 2);
    sta.flag("AttnBtn", 0)
        .flag("PowerFlt", 1)
        .flag("MRL", 5)
        .flag("CmdCplt", 4)
        .flag("PresDet", 6)
        .flag("Interlock", 7)
        .flag("MRL", 2)
        .flag("PresDet", 3)
        .flag("LinkState", 8);
}

void root(Context& c)
{
    RegisterBuilder ctl(c.view, c.node, "RootCtl", c.at(kRootCtl), 2);
    ctl.flag("ErrCorrectable", 0)
        .flag("ErrNon-Fatal", 1)
        .flag("ErrFatal", 2)
        .flag("PMEIntEna", 3)
        .flag("CRSVisible", 4);
    RegisterBuilder cap(c.view, c.node, "RootCap", c.at(kRootCap), 2);
    cap.flag("CRSVisible", 0);
    RegisterBuilder sta(c.view, c.node, "RootSta", c.at(kRootSta), 4);
    sta.hex("PME ReqID", 0, 15, 4).flag("PMEStatus", 16).flag("PMEPending", 17);
}

void device2(Context& c, PortType type)
{
    const bool ports = type == PortType::RootPort || type == PortType::Downstream;
    const bool switchPorts = ports || type == PortType::Upstream;

    RegisterBuilder cap(c.view, c.node, "DevCap2", c.at(kDevCap2), 4);
    cap.field("Completion Timeout", 0, 3, express::TimeoutRangeText(static_cast<unsigned>(cap.bits(0, 3))), ':')
        .flag("TimeoutDis", 4)
        .flag("NROPrPrP", 10)
        .flag("LTR", 11)
        .flag("10BitTagComp", 16)
        .flag("10BitTagReq", 17)
        .field("OBFF", 18, 19, express::ObffSupportText(static_cast<unsigned>(cap.bits(18, 19))))
        .flag("ExtFmt", 20)
        .flag("EETLPPrefix", 21);
    if (cap.bit(21)) {
        // 0 in the field stands for the largest number, 4.
        const auto prefixes = static_cast<unsigned>(cap.bits(22, 23));
        cap.field("MaxEETLPPrefixes", 22, 23, std::to_string(prefixes ? prefixes : 4));
    }
    cap.field("EmergencyPowerReduction", 24, 25, express::EmergencyPowerText(static_cast<unsigned>(cap.bits(24, 25))))
        .flag("EmergencyPowerReductionInit", 26)
        .flag("FRS", 31);
    if (type == PortType::RootPort)
        cap.field("LN System CLS", 14, 15, express::LnClsText(static_cast<unsigned>(cap.bits(14, 15))));
    if (type == PortType::RootPort || type == PortType::Endpoint) {
        // TPH completer support: bit 12 the basic one, bit 13 the extended one; 2 is reserved.
        if (cap.bits(12, 13) != 2)
            cap.flag("TPHComp", 12).flag("ExtTPHComp", 13);
    }
    if (ports)
        cap.flag("ARIFwd", 5);
    if (switchPorts)
        cap.flag("Routing", 6);
    cap.flag("32bit", 7).flag("64bit", 8).flag("128bitCAS", 9);

    RegisterBuilder ctl(c.view, c.node, "DevCtl2", c.at(kDevCtl2), 2);
    ctl.field("Completion Timeout", 0, 3, express::TimeoutValueText(static_cast<unsigned>(ctl.bits(0, 3))), ':')
        .flag("TimeoutDis", 4)
        .flag("LTR", 10)
        .flag("10BitTagReq", 12)
        .field("OBFF", 13, 14, express::ObffControlText(static_cast<unsigned>(ctl.bits(13, 14))));
    if (ports)
        ctl.flag("ARIFwd", 5);
    if (type == PortType::RootPort || isEndpoint(type) || type == PortType::RootComplexEndpoint)
        ctl.flag("ReqEn", 6);
    if (switchPorts)
        ctl.flag("EgressBlck", 7);

    // Device Status 2 has no bits defined yet; kept for its bytes.
    RegisterBuilder sta(c.view, c.node, "DevSta2", c.at(kDevSta2), 2);
}

void link2(Context& c, PortType type)
{
    RegisterBuilder cap(c.view, c.node, "LnkCap2", c.at(kLnkCap2), 4);
    cap.field("Supported Link Speeds", 1, 7, express::SupportedSpeedsText(static_cast<unsigned>(cap.bits(1, 7))), ':')
        .flag("Crosslink", 8)
        .flag("Retimer", 23)
        .flag("2Retimers", 24)
        .flag("DRS", 31);
    const bool drs = cap.bit(31);

    RegisterBuilder ctl(c.view, c.node, "LnkCtl2", c.at(kLnkCtl2), 2);
    ctl.field("Target Link Speed", 0, 3, express::TargetSpeedText(static_cast<unsigned>(ctl.bits(0, 3))), ':')
        .flag("EnterCompliance", 4)
        .flag("SpeedDis", 5);
    if (type == PortType::Downstream)
        ctl.field("Selectable De-emphasis", 6, 6, express::DeemphasisText(static_cast<unsigned>(ctl.bits(6, 6))), ':');
    ctl.field("Transmit Margin", 7, 9, express::TransmitMarginText(static_cast<unsigned>(ctl.bits(7, 9))), ':')
        .flag("EnterModifiedCompliance", 10)
        .flag("ComplianceSOS", 11)
        .field("Compliance Preset/De-emphasis", 12, 15,
               express::CompliancePresetText(static_cast<unsigned>(ctl.bits(12, 15))), ':');

    RegisterBuilder sta(c.view, c.node, "LnkSta2", c.at(kLnkSta2), 2);
    sta.field("Current De-emphasis Level", 0, 0, express::DeemphasisText(static_cast<unsigned>(sta.bits(0, 0))), ':')
        .flag("EqualizationComplete", 1)
        .flag("EqualizationPhase1", 2)
        .flag("EqualizationPhase2", 3)
        .flag("EqualizationPhase3", 4)
        .flag("LinkEqualizationRequest", 5)
        .flag("Retimer", 6)
        .flag("2Retimers", 7)
        .field("CrosslinkRes", 8, 9, express::CrosslinkText(static_cast<unsigned>(sta.bits(8, 9))), ':');
    if (isDownstreamPort(type) && drs)
        sta.flag("DRS", 15).field("DownstreamComp", 12, 14,
                                  express::ComponentText(static_cast<unsigned>(sta.bits(12, 14))), ':');
}

void slot2(Context& c)
{
    // The second slot registers define no bits yet; kept for their bytes.
    RegisterBuilder cap(c.view, c.node, "SltCap2", c.at(kSltCap2), 4);
    RegisterBuilder ctl(c.view, c.node, "SltCtl2", c.at(kSltCtl2), 2);
    RegisterBuilder sta(c.view, c.node, "SltSta2", c.at(kSltSta2), 2);
}

} // namespace

void DecodeExpress(Context& c)
{
    c.node.name = "Express";
    if (!c.view.has(c.at(kFlags), 2)) {
        c.node.cutOff = true;
        return;
    }
    const std::uint16_t flags = c.view.u16(c.at(kFlags));
    const auto type = static_cast<PortType>((flags >> 4) & 0xF);
    const unsigned version = flags & 0xF;
    const bool slotted = canHaveSlot(type) && (flags & 0x0100) != 0;
    capabilityLine(c, type);

    device(c, type);
    if (hasLink(type))
        link(c, type);
    if (slotted)
        slot(c);
    if (type == PortType::RootPort || type == PortType::RootComplexEventCollector)
        root(c);
    if (version < kSecondSetVersion)
        return;
    device2(c, type);
    if (hasLink(type))
        link2(c, type);
    if (slotted)
        slot2(c);
}

} // namespace decode::std_cap
