// SPDX-License-Identifier: GPL-2.0-or-later
// The text renderer: lspci -vvv's layout, line for line, on a tree with one of each thing.

#include "decode/render_text.h"

#include "tests/decode/render_fixture.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(RenderText, EveryKindOfNodeInLspciLayout)
{
    const decode::DecodedFunction decoded = decodetest::SampleFunction();
    std::array<std::uint8_t, 0x200> bytes{};
    decode::RenderedFunction function{{0, 3, 0, 1}, "Orvane Widget (rev 01)", bytes, &decoded};
    std::string text;
    decode::AppendFunctionText(text, function);
    EXPECT_EQ(text, "03:00.1 Orvane Widget (rev 01)\n"
                    "\tControl: I/O- Mem+ BusMaster+\n"
                    "\tLatency: 0\n"
                    "\tRegion 0: f7d00004\n"
                    "\tCapabilities: [50] MSI: Enable+ Count=1/1 Maskable- 64bit+\n"
                    "\t\tAddress: 00000000fee00000\n"
                    "\tCapabilities: [70] Express (v2) Endpoint, MSI 00\n"
                    "\t\tLnkSta: Speed 2.5GT/s Width x4 TrErr- DLActive-\n"
                    "\t\tLnkSta: BWMgmt-\n"
                    "\tCapabilities: [c0] #fb\n"
                    "\t\t0c0: fb 00 12 34\n"
                    "\tCapabilities: [100 v2] Advanced Error Reporting\n"
                    "\t\tUESta: DLP+ SDES-\n"
                    "\tCapabilities: [1f8 v1] Device Serial Number\n"
                    "\t\t<not read past here>\n"
                    "\tCapabilities: <chain looped>\n"
                    "\n");
}

// A flag whose meaning is its bit clear reads `Name+` when the bit is 0.
TEST(RenderText, AnInvertedFlagReadsByItsMeaning)
{
    decode::Field b3 = decodetest::Flag("B3", 6, false);
    b3.inverted = true;
    EXPECT_EQ(decode::FieldText(b3), "B3+");
    b3.raw = 1;
    EXPECT_EQ(decode::FieldText(b3), "B3-");
}

TEST(RenderText, EveryAddressHasItsDomainWhenTheBusHasOneOutsideDomainZero)
{
    EXPECT_EQ(decode::SlotText({0, 3, 0x1f, 1}), "03:1f.1");
    EXPECT_EQ(decode::SlotText({0, 3, 0x1f, 1}, true), "0000:03:1f.1");
    EXPECT_EQ(decode::SlotText({0xffff, 0xff, 0x1f, 7}), "ffff:ff:1f.7");
    decode::DecodedFunction decoded;
    decode::RenderedFunction function{{0, 3, 0, 0}, "", {}, &decoded, true};
    std::string text;
    decode::AppendFunctionText(text, function);
    EXPECT_EQ(text, "0000:03:00.0\n\n");
}

// Flags of one group read as lspci groups them; a colon joins with a blank after it.
TEST(RenderText, GroupedFlagsAndJoiners)
{
    using decodetest::Flag;
    using decodetest::Valued;
    decode::DecodedFunction decoded;
    decoded.header.registers.push_back(
        decode::Register{"Flags",
                         0x42,
                         2,
                         0,
                         {Flag("PMEClk", 3, false), Flag("PME(D0)", 11, true), Flag("PME(D1)", 12, false),
                          Flag("PME(D3cold)", 15, true), Flag("(odd)", 1, true), Flag("Lone(x)", 2, true)}});
    decoded.header.registers.push_back(
        decode::Register{"DevCap2",
                         0x94,
                         4,
                         0,
                         {Valued("Completion Timeout", 0, 3, 0xf, "Range ABCD", ':'), Valued("BAR", 0, 3, 0, "0", '\0'),
                          Valued("", 0, 7, 0, "whole")}});
    decode::RenderedFunction function{{0, 1, 0, 0}, "", {}, &decoded};
    std::string text;
    decode::AppendFunctionText(text, function);
    EXPECT_EQ(text, "01:00.0\n"
                    "\tFlags: PMEClk- PME(D0+,D1-,D3cold+) (odd)+ Lone(x)+\n"
                    "\tDevCap2: Completion Timeout: Range ABCD BAR0 whole\n\n");
}

TEST(RenderText, AddressOutsideDomainZeroAndListEnds)
{
    struct Case {
        decode::ListEnd end;
        std::size_t bytesRead;
        const char* line;
    };
    for (const Case& c : {Case{decode::ListEnd::NoList, 256, ""}, Case{decode::ListEnd::EndOfList, 256, ""},
                          Case{decode::ListEnd::IntoHeader, 256, "\tCapabilities: <chain broken>\n"},
                          Case{decode::ListEnd::PastRead, 64, "\tCapabilities: <access denied>\n"},
                          Case{decode::ListEnd::PastRead, 256, "\tCapabilities: <chain broken>\n"},
                          Case{decode::ListEnd::TooMany, 4096, "\tCapabilities: <chain too long>\n"},
                          Case{decode::ListEnd::Broken, 256, "\tCapabilities: <chain broken>\n"}}) {
        decode::DecodedFunction decoded;
        decoded.bytesRead = c.bytesRead;
        decoded.capabilityEnd = c.end;
        decode::RenderedFunction function{{0x10, 0xab, 0x1f, 7}, "", {}, &decoded};
        std::string text;
        decode::AppendFunctionText(text, function);
        EXPECT_EQ(text, std::string("0010:ab:1f.7\n") + c.line + "\n");
    }
}

} // namespace
