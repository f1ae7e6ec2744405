// SPDX-License-Identifier: GPL-2.0-or-later
// The structures that lspci 3.9 names without decoding them, or does not know, read field by
// field from the saved buses in tests/data/extended_*.txt against the registers' definitions.
#include "test_extended_fixture.h"

#include <gtest/gtest.h>

namespace decode::test {
namespace {

struct Expected {
    const char* family;
    std::size_t function;
    std::uint16_t offset;
    const char* reg;
    const char* field;
    const char* value; // "+" or "-" for a flag
};

const Expected kExpected[] = {
    // Advanced Error Reporting: the error bits of later revisions (mask 0x08700000, status 0xa0c1).
    {"errors", 0, 0x100, "UEMsk", "UnsupReq", "+"},
    {"errors", 0, 0x100, "UEMsk", "UncorrIntErr", "+"},
    {"errors", 0, 0x100, "UEMsk", "BlockedTLP", "-"},
    {"errors", 0, 0x100, "UEMsk", "DMWrReqBlocked", "+"},
    {"errors", 0, 0x100, "UEMsk", "TLPXlatBlocked", "-"},
    {"errors", 0, 0x100, "CESta", "CorrIntErr", "-"},
    {"errors", 0, 0x100, "CESta", "HeaderOF", "+"},
    // Power Budgeting: data 0x0000a14b.
    {"power", 0, 0x100, "DataSel", "", "02"},
    {"power", 0, 0x100, "Data", "BasePower", "75"},
    {"power", 0, 0x100, "Data", "DataScale", "0.1x"},
    {"power", 0, 0x100, "Data", "PMState", "D1"},
    {"power", 0, 0x100, "Data", "Type", "Auxiliary"},
    {"power", 0, 0x100, "Data", "PowerRail", "Power (12V)"},
    {"power", 0, 0x100, "PwrBudCap", "SystemAllocated", "+"},
    // Processing hints: lspci's sentences are the flags and the table's place.
    {"power", 0, 0x110, "TPHCap", "NoSTMode", "-"},
    {"power", 0, 0x110, "TPHCap", "IntVecMode", "+"},
    {"power", 0, 0x110, "TPHCap", "DevSpecMode", "+"},
    {"power", 0, 0x110, "TPHCap", "ExtTPHReq", "-"},
    {"power", 0, 0x110, "TPHCap", "STTable", "Steering table in TPH capability structure"},
    {"power", 0, 0x110, "TPHCap", "STTableSize", "8"},
    {"power", 1, 0x11c, "TPHCap", "STTable", "Steering table in MSI-X table"},
    // Root Complex Internal Link: 8GT/s x4, both ASPM states with unlimited exit latencies.
    {"root_complex", 0, 0x130, "LnkCap", "Speed", "8GT/s"},
    {"root_complex", 0, 0x130, "LnkCap", "Width", "x4"},
    {"root_complex", 0, 0x130, "LnkCap", "ASPM", "L0s L1"},
    {"root_complex", 0, 0x130, "LnkCap", "Exit Latency L0s", "unlimited"},
    {"root_complex", 0, 0x130, "LnkCtl", "ASPM", "L1 Enabled"},
    {"root_complex", 0, 0x130, "LnkCtl", "ExtSynch", "+"},
    {"root_complex", 0, 0x130, "LnkSta", "Speed", "8GT/s"},
    {"root_complex", 0, 0x130, "LnkSta", "Width", "x4"},
    // Multi-function virtual channel: the virtual channel's layout.
    {"channels", 1, 0x11c, "Caps", "RefClk", "100ns"},
    {"channels", 1, 0x11c, "Arb", "Fixed", "+"},
    {"channels", 1, 0x11c, "VC0 Ctrl", "Enable", "+"},
    {"channels", 1, 0x11c, "VC0 Ctrl", "TC/VC", "ff"},
    // Secondary PCI Express: lane 0's equalization control, 0x7f5a.
    {"link", 0, 0x100, "Lane0 EqCtl", "DnTxPreset", "10"},
    {"link", 0, 0x100, "Lane0 EqCtl", "DnRxPresetHint", "5"},
    {"link", 0, 0x100, "Lane0 EqCtl", "UpTxPreset", "15"},
    {"link", 0, 0x100, "Lane0 EqCtl", "UpRxPresetHint", "7"},
    // Data Link Feature.
    {"link", 0, 0x114, "DLFCap", "Scaled Flow Control", "+"},
    {"link", 0, 0x114, "DLFCap", "Exchange Enable", "+"},
    {"link", 0, 0x114, "DLFSta", "Remote Info Valid", "+"},
    // Physical Layer 16.0 GT/s: all three phases done, no request.
    {"link", 0, 0x120, "Phy16Sta", "EquComplete", "+"},
    {"link", 0, 0x120, "Phy16Sta", "EquPhase3", "+"},
    {"link", 0, 0x120, "Phy16Sta", "LinkEquRequest", "-"},
    {"link", 0, 0x120, "Phy16LclDPMSta", "", "00000001"},
    // Lane Margining at the Receiver.
    {"link", 0, 0x144, "PortCap", "Uses Driver", "+"},
    {"link", 0, 0x144, "PortSta", "MargReady", "+"},
    {"link", 0, 0x144, "PortSta", "MargSoftReady", "+"},
    {"link", 0, 0x144, "Lane0 Ctl", "RcvrNum", "1"},
    {"link", 0, 0x144, "Lane0 Ctl", "MargType", "1"},
    {"link", 0, 0x144, "Lane0 Ctl", "UsageModel", "0"},
    {"link", 0, 0x144, "Lane0 Ctl", "MargPayload", "1a"},
    {"link", 0, 0x144, "Lane0 Sta", "RcvrNum", "2"},
    {"link", 0, 0x144, "Lane0 Sta", "MargType", "2"},
    {"link", 0, 0x144, "Lane0 Sta", "UsageModel", "1"},
    {"link", 0, 0x144, "Lane0 Sta", "MargPayload", "2b"},
    // Physical Layer 32.0 GT/s: capabilities 0x303, control 0x101, status 0x53f.
    {"link", 0, 0x15c, "Phy32Cap", "EqualizationBypass", "+"},
    {"link", 0, 0x15c, "Phy32Cap", "ModTsMode1", "+"},
    {"link", 0, 0x15c, "Phy32Cap", "ModTsMode2", "-"},
    {"link", 0, 0x15c, "Phy32Ctl", "NoEqualizationNeededDisable", "-"},
    {"link", 0, 0x15c, "Phy32Ctl", "ModTSUsageModeSel", "1"},
    {"link", 0, 0x15c, "Phy32Sta", "ModTSRecv", "+"},
    {"link", 0, 0x15c, "Phy32Sta", "TxPrecodingOn", "+"},
    {"link", 0, 0x15c, "Phy32Sta", "TxPrecodeRequest", "-"},
    {"link", 0, 0x15c, "Phy32Sta", "NoEqualizationNeededRecv", "+"},
    // Physical Layer 64.0 GT/s: status 0xaf.
    {"link", 0, 0x180, "Phy64Sta", "EquPhase3", "+"},
    {"link", 0, 0x180, "Phy64Sta", "LinkEquRequest", "-"},
    {"link", 0, 0x180, "Phy64Sta", "TxPrecodingOn", "+"},
    {"link", 0, 0x180, "Phy64Sta", "TxPrecodeRequest", "-"},
    {"link", 0, 0x180, "Phy64Sta", "NoEqualizationNeededRecv", "+"},
    {"link", 0, 0x180, "Lane1 EqCtl", "DnTxPreset", "3"},
    {"link", 0, 0x180, "Lane1 EqCtl", "UpTxPreset", "4"},
    {"link", 0, 0x180, "Lane3 EqCtl", "UpTxPreset", "8"},
    // Flit Logging: its registers' values.
    {"link", 0, 0x194, "FlitErrLog1", "", "12345678"},
    {"link", 0, 0x194, "FlitErrLog2", "", "9abcdef0"},
    {"link", 0, 0x194, "FlitErrCntCtl", "", "0003"},
    {"link", 0, 0x194, "FlitErrCntSta", "", "0a04"},
    // Integrity & Data Encryption: capability 0x01012073, two link streams, two selective ones.
    {"security", 0, 0x118, "IDECap", "Lnk", "+"},
    {"security", 0, 0x118, "IDECap", "Sel", "+"},
    {"security", 0, 0x118, "IDECap", "FlowThru", "-"},
    {"security", 0, 0x118, "IDECap", "Aggr", "+"},
    {"security", 0, 0x118, "IDECap", "SelCfg", "-"},
    {"security", 0, 0x118, "IDECap", "Algo", "AES-GCM-256-96b"},
    {"security", 0, 0x118, "IDECap", "TCs", "2"},
    {"security", 0, 0x118, "IDECap", "SelStreams", "2"},
    {"security", 0, 0x118, "IDECap", "TeeLim", "+"},
    {"security", 0, 0x118, "IDECtl", "FTEn", "+"},
    {"security", 0, 0x118, "LinkIDE#0 Ctl", "En", "+"},
    {"security", 0, 0x118, "LinkIDE#0 Ctl", "NPR", "3"},
    {"security", 0, 0x118, "LinkIDE#0 Ctl", "PCRC", "+"},
    {"security", 0, 0x118, "LinkIDE#0 Ctl", "TC", "1"},
    {"security", 0, 0x118, "LinkIDE#0 Ctl", "ID", "5"},
    {"security", 0, 0x118, "LinkIDE#0 Sta", "State", "2"},
    {"security", 0, 0x118, "LinkIDE#0 Sta", "RecvChkFail", "+"},
    {"security", 0, 0x118, "LinkIDE#1 Ctl", "ID", "10"},
    {"security", 0, 0x118, "SelectiveIDE#0 Cap", "AddrBlocks", "1"},
    {"security", 0, 0x118, "SelectiveIDE#0 Ctl", "CFG", "-"},
    {"security", 0, 0x118, "SelectiveIDE#0 Ctl", "Default", "+"},
    {"security", 0, 0x118, "SelectiveIDE#0 Ctl", "ID", "7"},
    {"security", 0, 0x118, "SelectiveIDE#0 RID1", "Limit", "ffff"},
    {"security", 0, 0x118, "SelectiveIDE#0 RID2", "Valid", "+"},
    {"security", 0, 0x118, "SelectiveIDE#0 RID2", "Base", "0100"},
    {"security", 0, 0x118, "SelectiveIDE#0 Addr#0", "Limit", "fff"},
    {"security", 0, 0x118, "SelectiveIDE#1 Cap", "AddrBlocks", "0"},
    // CXL's designated structures that the saved bus's lspci output shows only in part.
    {"identity", 1, 0x12c, "AlternateMem", "", "1230-4560"},
    {"identity", 1, 0x154, "GPF Phase 1 Timeout", "", "500us"},
    {"identity", 1, 0x164, "NumLogDevs", "", "4"},
};

TEST(ExtendedBeyondLspci, FieldsReadAsTheirRegistersDefine)
{
    for (const Expected& expected : kExpected) {
        SCOPED_TRACE(std::string(expected.family) + " " + std::to_string(expected.function) + " " + expected.reg + " " +
                     expected.field);
        const auto functions = ReadSavedBus(std::string("extended_") + expected.family + ".txt");
        ASSERT_LT(expected.function, functions.size());
        const Node node = DecodeAt(functions[expected.function].bytes, expected.offset);
        EXPECT_TRUE(node.known);
        const std::string value = expected.value;
        if (value == "+" || value == "-")
            EXPECT_EQ(Flag(node, expected.reg, expected.field), value);
        else
            EXPECT_EQ(Meaning(node, expected.reg, expected.field), value);
    }
}

// Where lspci 3.9 tests the wrong bits, the bits the registers' definitions give are read: the
// data object exchange's error is bit 2 of its status (lspci takes bits 0 and 1), and a CXL
// port's power management initialisation is bit 0 of its status (lspci takes bits 1 and 3).
TEST(ExtendedBeyondLspci, ReadsTheBitsTheStandardsDefine)
{
    std::vector<std::uint8_t> exchange = ReadSavedBus("extended_security.txt").at(1).bytes;
    exchange.at(0x10C) = 0x02; // interrupt status only
    EXPECT_EQ(Flag(DecodeAt(exchange, 0x100), "DOESta", "IntSta"), "+");
    EXPECT_EQ(Flag(DecodeAt(exchange, 0x100), "DOESta", "Error"), "-");
    exchange.at(0x10C) = 0x04;
    EXPECT_EQ(Flag(DecodeAt(exchange, 0x100), "DOESta", "Error"), "+");

    std::vector<std::uint8_t> port = ReadSavedBus("extended_identity.txt").at(1).bytes;
    port.at(0x12c + 0x0A) = 0x01;
    EXPECT_EQ(Flag(DecodeAt(port, 0x12c), "CXLPortSta", "PMComplete"), "+");
    port.at(0x12c + 0x0A) = 0x0A;
    EXPECT_EQ(Flag(DecodeAt(port, 0x12c), "CXLPortSta", "PMComplete"), "-");
}

TEST(ExtendedBeyondLspci, RegistersPerLaneForTheLinksWidth)
{
    // The root port's link is x4: four lanes' registers, and no fifth.
    const auto link = ReadSavedBus("extended_link.txt");
    for (const std::uint16_t offset : {0x100, 0x120, 0x15c, 0x180}) {
        const Node node = DecodeAt(link[0].bytes, offset);
        EXPECT_NE(FindRegister(node, "Lane3 EqCtl"), nullptr) << node.name;
        EXPECT_EQ(FindRegister(node, "Lane4 EqCtl"), nullptr) << node.name;
    }
    const Node margining = DecodeAt(link[0].bytes, 0x144);
    EXPECT_NE(FindRegister(margining, "Lane3 Sta"), nullptr);
    EXPECT_EQ(FindRegister(margining, "Lane4 Ctl"), nullptr);
    EXPECT_TRUE(margining.bytes.empty());

    // Without a link width the lanes' registers stay bytes.
    std::vector<std::uint8_t> bytes = link[0].bytes;
    bytes[0x4C] &= 0x0F; // Maximum Link Width 0
    const Node unknownWidth = DecodeAt(bytes, 0x144);
    EXPECT_EQ(FindRegister(unknownWidth, "Lane0 Ctl"), nullptr);
    EXPECT_EQ(unknownWidth.bytes.size(), 0x15cU - 0x144U);
}

TEST(ExtendedBeyondLspci, NamesOfTheStructuresLspciDoesNotKnow)
{
    const auto link = ReadSavedBus("extended_link.txt");
    EXPECT_EQ(DecodeAt(link[0].bytes, 0x15c).name, "Physical Layer 32.0 GT/s");
    EXPECT_EQ(DecodeAt(link[0].bytes, 0x180).name, "Physical Layer 64.0 GT/s");
    EXPECT_EQ(DecodeAt(link[0].bytes, 0x194).name, "Flit Logging");
    const auto security = ReadSavedBus("extended_security.txt");
    EXPECT_EQ(DecodeAt(security[0].bytes, 0x118).name, "Integrity & Data Encryption");
}

} // namespace
} // namespace decode::test
