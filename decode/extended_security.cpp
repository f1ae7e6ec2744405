// SPDX-License-Identifier: GPL-2.0-or-later
// Data object exchange and integrity and data encryption.
#include "decode/extended_family.h"

#include "decode/register_builder.h"

namespace decode::ext {
namespace {

constexpr std::size_t kDoeCapabilities = 0x04;
constexpr std::size_t kDoeControl = 0x08;
constexpr std::size_t kDoeStatus = 0x0C;
constexpr unsigned kDoeInterruptSupport = 0;

} // namespace

void DecodeDataObjectExchange(Context& c)
{
    RegisterBuilder capabilities(c.view, c.node, "DOECap", c.at(kDoeCapabilities), 4);
    capabilities.flag("IntSup", kDoeInterruptSupport);
    // The message number is meaningless without interrupt support.
    if (capabilities.bit(kDoeInterruptSupport))
        capabilities.hex("Interrupt Message Number", 1, 11, 3);
    RegisterBuilder(c.view, c.node, "DOECtl", c.at(kDoeControl), 4).flag("IntEn", 1);
    RegisterBuilder(c.view, c.node, "DOESta", c.at(kDoeStatus), 4)
        .flag("Busy", 0)
        .flag("IntSta", 1)
        .flag("Error", 2)
        .flag("ObjectReady", 31);
}

namespace {

constexpr std::size_t kIdeCapability = 0x04;
constexpr std::size_t kIdeControl = 0x08;
constexpr std::size_t kIdeStreams = 0x0C;        // link streams, then selective streams
constexpr std::size_t kLinkStreamSize = 8;       // control, status
constexpr std::size_t kSelectiveHeaderSize = 20; // capability, control, status, two RID words
constexpr std::size_t kAddressBlockSize = 12;
constexpr unsigned kLinkStreamsSupported = 0;
constexpr unsigned kSelectiveStreamsSupported = 1;

std::string Algorithm(std::uint64_t code)
{
    return code == 0 ? std::string("AES-GCM-256-96b") : "??" + std::to_string(code);
}

// The fields a link stream and a selective stream share in their control register.
RegisterBuilder& StreamControl(RegisterBuilder& reg)
{
    return reg.flag("En", 0).number("NPR", 2, 3, ':').number("PR", 4, 5, ':').number("CPL", 6, 7, ':').flag("PCRC", 8);
}

RegisterBuilder& StreamTail(RegisterBuilder& reg)
{
    return reg.number("HdrEnc", 10, 13, '=')
        .field("Alg", 14, 18, Algorithm(reg.bits(14, 18)), '=')
        .number("TC", 19, 21, '=');
}

void StreamStatus(Context& c, const std::string& label, std::size_t at)
{
    RegisterBuilder(c.view, c.node, label, at, 4).number("State", 0, 3, ':').flag("RecvChkFail", 31);
}

} // namespace

void DecodeIntegrityEncryption(Context& c)
{
    RegisterBuilder capability(c.view, c.node, "IDECap", c.at(kIdeCapability), 4);
    capability.flag("Lnk", kLinkStreamsSupported)
        .flag("Sel", kSelectiveStreamsSupported)
        .flag("FlowThru", 2)
        .flag("PartHdr", 3)
        .flag("Aggr", 4)
        .flag("PCRC", 5)
        .flag("IDE_KM", 6)
        .flag("SelCfg", 7)
        .field("Algo", 8, 12, Algorithm(capability.bits(8, 12)), '=')
        .field("TCs", 13, 15, std::to_string(capability.bits(13, 15) + 1), '=')
        .field("SelStreams", 16, 23, std::to_string(capability.bits(16, 23) + 1), '=')
        .flag("TeeLim", 24);
    RegisterBuilder(c.view, c.node, "IDECtl", c.at(kIdeControl), 4).flag("FTEn", 2);
    if (!capability.read())
        return;

    std::size_t at = c.at(kIdeStreams);
    if (capability.bit(kLinkStreamsSupported)) {
        const unsigned streams = static_cast<unsigned>(capability.bits(13, 15)) + 1;
        for (unsigned stream = 0; stream < streams; ++stream, at += kLinkStreamSize) {
            const std::string label = "LinkIDE#" + std::to_string(stream);
            RegisterBuilder control(c.view, c.node, label + " Ctl", at, 4);
            StreamTail(StreamControl(control)).number("ID", 24, 31, '=');
            StreamStatus(c, label + " Sta", at + 4);
        }
    }
    if (!capability.bit(kSelectiveStreamsSupported))
        return;
    const unsigned streams = static_cast<unsigned>(capability.bits(16, 23)) + 1;
    for (unsigned stream = 0; stream < streams; ++stream) {
        const std::string label = "SelectiveIDE#" + std::to_string(stream);
        RegisterBuilder streamCapability(c.view, c.node, label + " Cap", at, 4);
        if (!streamCapability.read())
            return;
        const unsigned blocks = static_cast<unsigned>(streamCapability.bits(0, 3));
        streamCapability.number("AddrBlocks", 0, 3, '=');
        RegisterBuilder control(c.view, c.node, label + " Ctl", at + 4, 4);
        StreamTail(StreamControl(control).flag("CFG", 9)).flag("Default", 22).number("ID", 24, 31, '=');
        StreamStatus(c, label + " Sta", at + 8);
        RegisterBuilder(c.view, c.node, label + " RID1", at + 12, 4).hex("Limit", 8, 23, 4, '=');
        RegisterBuilder(c.view, c.node, label + " RID2", at + 16, 4).flag("Valid", 0).hex("Base", 8, 23, 4, '=');
        at += kSelectiveHeaderSize;
        for (unsigned block = 0; block < blocks; ++block, at += kAddressBlockSize) {
            const std::string blockLabel = label + " Addr#" + std::to_string(block);
            RegisterBuilder(c.view, c.node, blockLabel, at, 4)
                .flag("Valid", 0)
                .hex("Base", 8, 19, 3, '=')
                .hex("Limit", 20, 31, 3, '=');
            RegisterBuilder(c.view, c.node, blockLabel + " LimitHi", at + 4, 4).hex("LimitHi", 0, 31, 8, '=');
            RegisterBuilder(c.view, c.node, blockLabel + " BaseHi", at + 8, 4).hex("BaseHi", 0, 31, 8, '=');
        }
    }
}

} // namespace decode::ext
