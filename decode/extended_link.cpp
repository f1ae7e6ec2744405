// SPDX-License-Identifier: GPL-2.0-or-later
// The link's later structures: the secondary PCI Express registers, data link features, the
// physical layers of 16, 32 and 64 GT/s, lane margining and flit logging.
#include "decode/extended_family.h"

#include "decode/register_builder.h"

#include <algorithm>

namespace decode::ext {
namespace {

constexpr std::size_t kLinkControl3 = 0x04;
constexpr std::size_t kLaneErrorStatus = 0x08;
constexpr std::size_t kLaneEqualization = 0x0C; // 16 bits per lane
constexpr unsigned kLanes = 32;

// The registers kept per lane exist for as many lanes as the link has; a width the standard
// does not define is taken at its largest.
unsigned Lanes(const Context& c)
{
    return std::min(c.lanes, kLanes);
}

std::string LaneLabel(unsigned lane, const char* what)
{
    return "Lane" + std::to_string(lane) + " " + what;
}

} // namespace

void DecodeSecondaryExpress(Context& c)
{
    RegisterBuilder(c.view, c.node, "LnkCtl3", c.at(kLinkControl3), 4)
        .flag("LnkEquIntrruptEn", 1)
        .flag("PerformEqu", 0);
    RegisterBuilder lanes(c.view, c.node, "LaneErrStat", c.at(kLaneErrorStatus), 4);
    if (lanes.value() == 0) {
        lanes.field("", 0, 31, "0", ':');
    } else {
        std::string list;
        for (unsigned lane = 0; lane < kLanes; ++lane)
            if (lanes.bit(lane))
                list += (list.empty() ? "" : " ") + std::to_string(lane);
        lanes.field("LaneErr at lane", 0, 31, list, ':');
    }
    for (unsigned lane = 0; lane < Lanes(c); ++lane)
        RegisterBuilder(c.view, c.node, LaneLabel(lane, "EqCtl"), c.at(kLaneEqualization + 2 * lane), 2)
            .number("DnTxPreset", 0, 3, ':')
            .number("DnRxPresetHint", 4, 6, ':')
            .number("UpTxPreset", 8, 11, ':')
            .number("UpRxPresetHint", 12, 14, ':');
}

namespace {

constexpr std::size_t kDlfCapabilities = 0x04;
constexpr std::size_t kDlfStatus = 0x08;

} // namespace

void DecodeDataLinkFeature(Context& c)
{
    RegisterBuilder(c.view, c.node, "DLFCap", c.at(kDlfCapabilities), 4)
        .flag("Scaled Flow Control", 0)
        .flag("Exchange Enable", 31);
    RegisterBuilder(c.view, c.node, "DLFSta", c.at(kDlfStatus), 4)
        .flag("Scaled Flow Control", 0)
        .flag("Remote Info Valid", 31);
}

namespace {

// The same three registers open every physical layer structure.
constexpr std::size_t kPhyCapabilities = 0x04;
constexpr std::size_t kPhyControl = 0x08;
constexpr std::size_t kPhyStatus = 0x0C;
// At 16 GT/s, the data parity mismatch status of the port and of up to two retimers.
constexpr std::size_t kPhy16LocalParity = 0x10;
constexpr std::size_t kPhy16FirstRetimerParity = 0x14;
constexpr std::size_t kPhy16SecondRetimerParity = 0x18;
// At 32 GT/s, the modified training sets received and sent.
constexpr std::size_t kPhy32ReceivedData1 = 0x10;
constexpr std::size_t kPhy32ReceivedData2 = 0x14;
constexpr std::size_t kPhy32TransmittedData1 = 0x18;
constexpr std::size_t kPhy32TransmittedData2 = 0x1C;
// One byte per lane: the downstream port's transmitter preset in 0-3, the upstream's in 4-7.
constexpr std::size_t kPhy16LaneEqualization = 0x20;
constexpr std::size_t kPhy32LaneEqualization = 0x20;
constexpr std::size_t kPhy64LaneEqualization = 0x10;

RegisterBuilder& EqualizationStatus(RegisterBuilder& reg)
{
    return reg.flag("EquComplete", 0)
        .flag("EquPhase1", 1)
        .flag("EquPhase2", 2)
        .flag("EquPhase3", 3)
        .flag("LinkEquRequest", 4);
}

void Dword(Context& c, const char* label, std::size_t relative)
{
    RegisterBuilder(c.view, c.node, label, c.at(relative), 4).hex("", 0, 31, 8, ':');
}

void LanePresets(Context& c, std::size_t relative)
{
    for (unsigned lane = 0; lane < Lanes(c); ++lane)
        RegisterBuilder(c.view, c.node, LaneLabel(lane, "EqCtl"), c.at(relative + lane), 1)
            .number("DnTxPreset", 0, 3, ':')
            .number("UpTxPreset", 4, 7, ':');
}

} // namespace

void DecodePhysicalLayer16(Context& c)
{
    Dword(c, "Phy16Cap", kPhyCapabilities);
    Dword(c, "Phy16Ctl", kPhyControl);
    RegisterBuilder status(c.view, c.node, "Phy16Sta", c.at(kPhyStatus), 4);
    EqualizationStatus(status);
    Dword(c, "Phy16LclDPMSta", kPhy16LocalParity);
    Dword(c, "Phy16Rtm1DPMSta", kPhy16FirstRetimerParity);
    Dword(c, "Phy16Rtm2DPMSta", kPhy16SecondRetimerParity);
    LanePresets(c, kPhy16LaneEqualization);
}

void DecodePhysicalLayer32(Context& c)
{
    RegisterBuilder(c.view, c.node, "Phy32Cap", c.at(kPhyCapabilities), 4)
        .flag("EqualizationBypass", 0)
        .flag("NoEqualizationNeeded", 1)
        .flag("ModTsMode0", 8)
        .flag("ModTsMode1", 9)
        .flag("ModTsMode2", 10);
    RegisterBuilder(c.view, c.node, "Phy32Ctl", c.at(kPhyControl), 4)
        .flag("EqualizationBypassDisable", 0)
        .flag("NoEqualizationNeededDisable", 1)
        .number("ModTSUsageModeSel", 8, 10, ':');
    RegisterBuilder status(c.view, c.node, "Phy32Sta", c.at(kPhyStatus), 4);
    EqualizationStatus(status)
        .flag("ModTSRecv", 5)
        .number("RxEnhLinkBehCtl", 6, 7, ':')
        .flag("TxPrecodingOn", 8)
        .flag("TxPrecodeRequest", 9)
        .flag("NoEqualizationNeededRecv", 10);
    Dword(c, "Phy32RcvModTSData1", kPhy32ReceivedData1);
    Dword(c, "Phy32RcvModTSData2", kPhy32ReceivedData2);
    Dword(c, "Phy32TxModTSData1", kPhy32TransmittedData1);
    Dword(c, "Phy32TxModTSData2", kPhy32TransmittedData2);
    LanePresets(c, kPhy32LaneEqualization);
}

void DecodePhysicalLayer64(Context& c)
{
    Dword(c, "Phy64Cap", kPhyCapabilities);
    Dword(c, "Phy64Ctl", kPhyControl);
    RegisterBuilder status(c.view, c.node, "Phy64Sta", c.at(kPhyStatus), 4);
    EqualizationStatus(status).flag("TxPrecodingOn", 5).flag("TxPrecodeRequest", 6).flag("NoEqualizationNeededRecv", 7);
    LanePresets(c, kPhy64LaneEqualization);
}

namespace {

constexpr std::size_t kMarginingPortCapabilities = 0x04; // 16 bits each
constexpr std::size_t kMarginingPortStatus = 0x06;
constexpr std::size_t kMarginingLanes = 0x08; // control and status, 16 bits each, per lane

RegisterBuilder& MarginingFields(RegisterBuilder& reg)
{
    return reg.number("RcvrNum", 0, 2, ':')
        .number("MargType", 3, 5, ':')
        .number("UsageModel", 6, 6, ':')
        .hex("MargPayload", 8, 15, 2, ':');
}

} // namespace

void DecodeLaneMargining(Context& c)
{
    RegisterBuilder(c.view, c.node, "PortCap", c.at(kMarginingPortCapabilities), 2).flag("Uses Driver", 0);
    RegisterBuilder(c.view, c.node, "PortSta", c.at(kMarginingPortStatus), 2)
        .flag("MargReady", 0)
        .flag("MargSoftReady", 1);
    // The per-lane control and status registers follow, as many as the link has lanes; when
    // the width is not known they stay bytes.
    if (Lanes(c) == 0) {
        KeepBytes(c);
        return;
    }
    for (unsigned lane = 0; lane < Lanes(c); ++lane) {
        const std::size_t at = c.at(kMarginingLanes + 4 * lane);
        RegisterBuilder control(c.view, c.node, LaneLabel(lane, "Ctl"), at, 2);
        MarginingFields(control);
        RegisterBuilder status(c.view, c.node, LaneLabel(lane, "Sta"), at + 2, 2);
        MarginingFields(status);
    }
}

namespace {

constexpr std::size_t kFlitErrorLog1 = 0x04;
constexpr std::size_t kFlitErrorLog2 = 0x08;
constexpr std::size_t kFlitErrorCounterControl = 0x0C; // 16 bits
constexpr std::size_t kFlitErrorCounterStatus = 0x0E;  // 16 bits
constexpr std::size_t kFberMeasurementControl = 0x10;

} // namespace

void DecodeFlitLogging(Context& c)
{
    Dword(c, "FlitErrLog1", kFlitErrorLog1);
    Dword(c, "FlitErrLog2", kFlitErrorLog2);
    RegisterBuilder(c.view, c.node, "FlitErrCntCtl", c.at(kFlitErrorCounterControl), 2).hex("", 0, 15, 4, ':');
    RegisterBuilder(c.view, c.node, "FlitErrCntSta", c.at(kFlitErrorCounterStatus), 2).hex("", 0, 15, 4, ':');
    Dword(c, "FBERMeasCtl", kFberMeasurementControl);
    // The measurement status registers that follow are kept as bytes.
    KeepBytes(c);
}

} // namespace decode::ext
