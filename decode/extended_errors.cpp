// SPDX-License-Identifier: GPL-2.0-or-later
// Advanced Error Reporting and Downstream Port Containment.
#include "decode/extended_family.h"

#include "decode/register_builder.h"

namespace decode::ext {
namespace {

// Advanced Error Reporting: offsets from the structure's start.
constexpr std::size_t kUncorrectableStatus = 0x04;
constexpr std::size_t kUncorrectableMask = 0x08;
constexpr std::size_t kUncorrectableSeverity = 0x0C;
constexpr std::size_t kCorrectableStatus = 0x10;
constexpr std::size_t kCorrectableMask = 0x14;
constexpr std::size_t kCapabilitiesControl = 0x18;
constexpr std::size_t kHeaderLog = 0x1C; // four dwords
constexpr unsigned kHeaderLogDwords = 4;
constexpr std::size_t kRootCommand = 0x2C;
constexpr std::size_t kRootStatus = 0x30;
constexpr std::size_t kErrorSource = 0x34; // ERR_COR's requester in 0-15, the other's in 16-31

void UncorrectableBits(RegisterBuilder& reg)
{
    reg.flag("DLP", 4)
        .flag("SDES", 5)
        .flag("TLP", 12)
        .flag("FCP", 13)
        .flag("CmpltTO", 14)
        .flag("CmpltAbrt", 15)
        .flag("UnxCmplt", 16)
        .flag("RxOF", 17)
        .flag("MalfTLP", 18)
        .flag("ECRC", 19)
        .flag("UnsupReq", 20)
        .flag("ACSViol", 21)
        // Later revisions of the standard added these; lspci 3.9 does not show them.
        .flag("UncorrIntErr", 22)
        .flag("BlockedTLP", 23)
        .flag("AtomicOpBlocked", 24)
        .flag("TLPBlockedErr", 25)
        .flag("PoisonTLPBlocked", 26)
        .flag("DMWrReqBlocked", 27)
        .flag("IDECheck", 28)
        .flag("MisIDETLP", 29)
        .flag("PCRC_CHECK", 30)
        .flag("TLPXlatBlocked", 31);
}

void CorrectableBits(RegisterBuilder& reg)
{
    reg.flag("RxErr", 0)
        .flag("BadTLP", 6)
        .flag("BadDLLP", 7)
        .flag("Rollover", 8)
        .flag("Timeout", 12)
        .flag("AdvNonFatalErr", 13)
        .flag("CorrIntErr", 14)
        .flag("HeaderOF", 15);
}

// The header log is 128 bits, wider than one register value holds: one field per dword.
void HeaderLog(Context& c)
{
    const std::size_t offset = c.at(kHeaderLog);
    if (!c.view.has(offset, kHeaderLogDwords * 4)) {
        c.node.cutOff = true;
        return;
    }
    if (!c.view.wanted(offset, kHeaderLogDwords * 4))
        return;
    Register reg;
    reg.name = "HeaderLog";
    reg.offset = static_cast<std::uint16_t>(offset);
    reg.size = kHeaderLogDwords * 4;
    reg.value = c.view.value(offset, 8);
    for (unsigned i = 0; i < kHeaderLogDwords; ++i) {
        const std::uint32_t dword = c.view.u32(offset + 4 * i);
        Field field;
        field.name = "DW" + std::to_string(i);
        field.lowBit = static_cast<std::uint8_t>(32 * i);
        field.highBit = static_cast<std::uint8_t>(32 * i + 31);
        field.raw = dword;
        field.meaning = Hex(dword, 8);
        reg.fields.push_back(std::move(field));
    }
    c.node.registers.push_back(std::move(reg));
}

} // namespace

void DecodeAdvancedErrors(Context& c)
{
    RegisterBuilder status(c.view, c.node, "UESta", c.at(kUncorrectableStatus), 4);
    UncorrectableBits(status);
    RegisterBuilder mask(c.view, c.node, "UEMsk", c.at(kUncorrectableMask), 4);
    UncorrectableBits(mask);
    RegisterBuilder severity(c.view, c.node, "UESvrt", c.at(kUncorrectableSeverity), 4);
    UncorrectableBits(severity);
    RegisterBuilder correctable(c.view, c.node, "CESta", c.at(kCorrectableStatus), 4);
    CorrectableBits(correctable);
    RegisterBuilder correctableMask(c.view, c.node, "CEMsk", c.at(kCorrectableMask), 4);
    CorrectableBits(correctableMask);
    RegisterBuilder(c.view, c.node, "AERCap", c.at(kCapabilitiesControl), 4)
        .hex("First Error Pointer", 0, 4, 2, ':')
        .flag("ECRCGenCap", 5)
        .flag("ECRCGenEn", 6)
        .flag("ECRCChkCap", 7)
        .flag("ECRCChkEn", 8)
        .flag("MultHdrRecCap", 9)
        .flag("MultHdrRecEn", 10)
        .flag("TLPPfxPres", 11)
        .flag("HdrLogCap", 12);
    HeaderLog(c);

    // Only a root port and an event collector receive error messages, and only they have the
    // root registers.
    if (c.portType != PortType::RootPort && c.portType != PortType::RootComplexEventCollector)
        return;
    RegisterBuilder(c.view, c.node, "RootCmd", c.at(kRootCommand), 4)
        .flag("CERptEn", 0)
        .flag("NFERptEn", 1)
        .flag("FERptEn", 2);
    RegisterBuilder(c.view, c.node, "RootSta", c.at(kRootStatus), 4)
        .flag("CERcvd", 0)
        .flag("MultCERcvd", 1)
        .flag("UERcvd", 2)
        .flag("MultUERcvd", 3)
        .flag("FirstFatal", 4)
        .flag("NonFatalMsg", 5)
        .flag("FatalMsg", 6)
        .number("IntMsg", 27, 31);
    RegisterBuilder(c.view, c.node, "ErrorSrc", c.at(kErrorSource), 4)
        .hex("ERR_COR", 0, 15, 4, ':')
        .hex("ERR_FATAL/NONFATAL", 16, 31, 4, ':');
}

namespace {

constexpr std::size_t kDpcCapability = 0x04; // 16 bits each
constexpr std::size_t kDpcControl = 0x06;
constexpr std::size_t kDpcStatus = 0x08;
constexpr std::size_t kDpcSource = 0x0A;

} // namespace

void DecodePortContainment(Context& c)
{
    RegisterBuilder capability(c.view, c.node, "DpcCap", c.at(kDpcCapability), 2);
    capability.field("INT Msg", 0, 4, "#" + std::to_string(capability.bits(0, 4)))
        .flag("RPExt", 5)
        .flag("PoisonedTLP", 6)
        .flag("SwTrigger", 7)
        .number("RP PIO Log", 8, 11)
        .flag("DL_ActiveErr", 12);
    RegisterBuilder(c.view, c.node, "DpcCtl", c.at(kDpcControl), 2)
        .hex("Trigger", 0, 1, 1, ':')
        .flag("Cmpl", 2)
        .flag("INT", 3)
        .flag("ErrCor", 4)
        .flag("PoisonedTLP", 5)
        .flag("SwTrigger", 6)
        .flag("DL_ActiveErr", 7);
    RegisterBuilder(c.view, c.node, "DpcSta", c.at(kDpcStatus), 2)
        .flag("Trigger", 0)
        .hex("Reason", 1, 2, 2, ':')
        .flag("INT", 3)
        .flag("RPBusy", 4)
        .hex("TriggerExt", 5, 6, 2, ':')
        .hex("RP PIO ErrPtr", 8, 12, 2, ':');
    RegisterBuilder(c.view, c.node, "Source", c.at(kDpcSource), 2).hex("", 0, 15, 4, ':');
}

} // namespace decode::ext
