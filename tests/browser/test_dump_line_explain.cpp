// SPDX-License-Identifier: GPL-2.0-or-later
// What each dump line says it holds: the structures of a real function's list, structures whose
// size their own bytes give (MSI, PCI Express, vendor-specific), one cut off at the end of the
// record, one of unknown size, a CardBus bridge's header, and the lines of no structure.

#include "browser/dump_line_explain.h"

#include "tests/browser/machine_records.h"
#include "tests/browser/test_device_fields_records.h"

#include <gtest/gtest.h>

#include <span>

namespace {

using browser_test::makeRecord;
using browser_test::recordFromDump;

std::string explain(const cfgsnap::ScanRecord& record, std::size_t offset)
{
    return browser::ExplainDumpLine(std::span<const std::uint8_t, 256>(record.configSpace), offset);
}

// The first line: which structures and registers the dump line holds. The readings of those
// registers follow it, and are tested below on their own.
std::string line(const cfgsnap::ScanRecord& record, std::size_t offset)
{
    const std::string text = explain(record, offset);
    return text.substr(0, text.find('\n'));
}

struct LineCase {
    std::size_t offset;
    const char* text;
};

TEST(DumpLineExplain, NamesTheStructuresOfARealFunction)
{
    const cfgsnap::ScanRecord record = recordFromDump(browser_test::kBalloon);
    const LineCase cases[] = {
        {0x40, "0x40: Vendor Specific, vendor-specific data / Length / Next / ID"},
        {0x44, "0x44: Vendor Specific at 0x40, vendor-specific data"},
        {0x4C, "0x4c: Vendor Specific at 0x40, vendor-specific data"},
        {0x50, "0x50: Vendor Specific, vendor-specific data / Length / Next / ID"},
        // The structure at 0x70 is 20 bytes long, so its last 4 share no line with the next.
        {0x80, "0x80: Vendor Specific at 0x70, vendor-specific data"},
        {0x84, "0x84: Vendor Specific, vendor-specific data / Length / Next / ID"},
        {0x98, "0x98: MSI-X, Message Control / Next / ID"},
        {0x9C, "0x9c: MSI-X at 0x98, Table Offset/BIR"},
        {0xA0, "0xa0: MSI-X at 0x98, PBA Offset/BIR"},
        {0xA4, "0xa4: in no capability structure"},
        {0xFC, "0xfc: in no capability structure"},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(line(record, c.offset), c.text);
}

// A function read without rights gives its header alone; one read partly, the bytes before the
// count. Lines past the count say so, and the list is walked only as far as it was read.
TEST(DumpLineExplain, LinesPastTheBytesReadSaySoAndTheWalkStopsThere)
{
    const cfgsnap::ScanRecord record = recordFromDump(browser_test::kBalloon);
    const auto part = [&record](std::size_t offset, std::size_t readable) {
        const std::string text =
            browser::ExplainDumpLine(std::span<const std::uint8_t, 256>(record.configSpace), offset, readable);
        return text.substr(0, text.find('\n'));
    };
    EXPECT_EQ(part(0x40, 64), "0x40: not read: the driver read only the first 64 bytes of this function");
    EXPECT_EQ(part(0xFC, 64), "0xfc: not read: the driver read only the first 64 bytes of this function");
    EXPECT_EQ(part(0x98, 0x9C), "0x98: MSI-X, Message Control / Next / ID");
    EXPECT_EQ(part(0x9C, 0x9C), "0x9c: not read: the driver read only the first 156 bytes of this function");
    EXPECT_EQ(part(0x40, 0x1000), line(record, 0x40));
}

cfgsnap::ScanRecord withList(std::uint8_t first)
{
    cfgsnap::ScanRecord record = makeRecord(0x8086, 0x10D3);
    record.configSpace[0x06] = 0x10;
    record.configSpace[0x34] = first;
    return record;
}

TEST(DumpLineExplain, SizesStructuresByTheirOwnBytes)
{
    // MSI with a 64-bit address and per-vector masking, then PCI Express version 2.
    cfgsnap::ScanRecord record = withList(0x50);
    browser_test::putDword(record, 0x50, 0x01806005);
    browser_test::putDword(record, 0x60, 0x00020010);
    const LineCase cases[] = {
        {0x50, "0x50: MSI, Message Control / Next / ID"},
        {0x54, "0x54: MSI at 0x50, Message Address"},
        {0x58, "0x58: MSI at 0x50, Message Upper Address"},
        {0x5C, "0x5c: MSI at 0x50, Message Data"},
        // Mask bits would follow here, but the next structure starts.
        {0x60, "0x60: MSI at 0x50, Mask Bits; PCI Express, PCI Express Capabilities / Next / ID"},
        {0x68, "0x68: PCI Express at 0x60, Device Status / Device Control"},
        {0x98, "0x98: PCI Express at 0x60, Slot Status 2 / Slot Control 2"},
        {0x9C, "0x9c: in no capability structure"},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(line(record, c.offset), c.text);

    // Without masking and with a 32-bit address the same MSI ends after its data.
    browser_test::putDword(record, 0x50, 0x00007005);
    browser_test::putDword(record, 0x70, 0x00000001);
    EXPECT_EQ(line(record, 0x58), "0x58: MSI at 0x50, Message Data");
    EXPECT_EQ(line(record, 0x5C), "0x5c: in no capability structure");
    EXPECT_EQ(line(record, 0x74), "0x74: Power Management at 0x70, Data / Bridge Support Extensions / "
                                  "Power Management Control/Status");
}

TEST(DumpLineExplain, SaysWhereAStructureIsCutOffOrOfUnknownSize)
{
    cfgsnap::ScanRecord record = withList(0xE0);
    browser_test::putDword(record, 0xE0, 0x0002F010); // PCI Express at 0xe0, next 0xf0
    browser_test::putDword(record, 0xF0, 0x00000008); // HyperTransport: its size is not given
    EXPECT_EQ(line(record, 0xE4), "0xe4: PCI Express at 0xe0, Device Capabilities");
    EXPECT_EQ(line(record, 0xF0), "0xf0: PCI Express at 0xe0, Link Status / Link Control; HyperTransport, Command / "
                                  "Next / ID");
    EXPECT_EQ(line(record, 0xF4), "0xf4: PCI Express at 0xe0, Slot Capabilities; perhaps still HyperTransport at "
                                  "0xf0, whose length its bytes do not give");
    EXPECT_EQ(line(record, 0xFC), "0xfc: PCI Express at 0xe0, Root Capabilities / Root Control (the rest lies past "
                                  "the 256 bytes); perhaps still HyperTransport at 0xf0, whose length its bytes do "
                                  "not give");
}

TEST(DumpLineExplain, SaysWhyALineIsInNoStructure)
{
    EXPECT_EQ(line(makeRecord(0x8086, 0x1237), 0x40),
              "0x40: in no capability structure (Status bit 4 is clear: the function lists no capabilities)");
    cfgsnap::ScanRecord loop = withList(0x40);
    browser_test::putDword(loop, 0x40, 0x00004001);
    EXPECT_EQ(line(loop, 0x40), "0x40: Power Management, Power Management Capabilities / Next / ID");
    EXPECT_EQ(line(loop, 0x48), "0x48: in no capability structure (the capability list is broken: the pointer at "
                                "0x41 leads back to 0x40)");
    EXPECT_EQ(line(withList(0x10), 0x40), "0x40: in no capability structure (the capability list is broken: the "
                                          "pointer at 0x34 gives 0x10, inside the header)");
}

TEST(DumpLineExplain, KnowsACardBusBridgeHeaderRunsOnPast0x40)
{
    cfgsnap::ScanRecord record = makeRecord(0x104C, 0xAC56);
    record.configSpace[0x0E] = 0x02;
    EXPECT_EQ(line(record, 0x40), "0x40: CardBus bridge header, Subsystem ID / Subsystem Vendor ID");
    EXPECT_EQ(line(record, 0x44), "0x44: CardBus bridge header, 16-bit PC Card Legacy Mode Base Address");
    EXPECT_EQ(line(record, 0x48).rfind("0x48: in no capability structure", 0), 0u);
}

TEST(DumpLineExplain, UnknownStructuresOfTheProjectsDumpsReadAsSuch)
{
    // The device-specific bytes of the saved buses are patterns: at 0x40 they read as ID 0xfb.
    cfgsnap::ScanRecord record = withList(0x40);
    browser_test::putDword(record, 0x40, 0x0a0500fb);
    EXPECT_EQ(line(record, 0x40), "0x40: capability 0xfb, Next / ID");
    EXPECT_EQ(line(record, 0x44), "0x44: perhaps still capability 0xfb at 0x40, whose length its bytes do not give");
}

// Under the structures, the registers that start in the line with their values in lspci's
// words: a PCI Express endpoint's link running at 2.5GT/s on four lanes of a 5GT/s x8 link.
TEST(DumpLineExplain, ReadsTheRegistersOfTheLine)
{
    cfgsnap::ScanRecord record = withList(0x40);
    browser_test::putDword(record, 0x40, 0x00020010); // PCI Express version 2, an endpoint
    browser_test::putDword(record, 0x4C, 0x00000082); // Link Capabilities: 5GT/s, x8
    browser_test::putDword(record, 0x50, 0x10410040); // Link Control: CommClk; Link Status: 2.5GT/s, x4
    EXPECT_EQ(explain(record, 0x50), "0x50: PCI Express at 0x40, Link Status / Link Control\n"
                                     "Link Status: Speed 2.5GT/s (downgraded), Width x4 (downgraded); TrErr- Train- "
                                     "SlotClk+ DLActive- BWMgmt- ABWMgmt-\n"
                                     "Link Control: ASPM Disabled, RCB 64 bytes; Disabled- CommClk+ ExtSynch- "
                                     "ClockPM- AutWidDis- BWInt- AutBWInt-");
    EXPECT_EQ(explain(record, 0x4C), "0x4c: PCI Express at 0x40, Link Capabilities\n"
                                     "Link Capabilities: Port #0, Speed 5GT/s, Width x8, ASPM not supported; ClockPM- "
                                     "Surprise- LLActRep- BwNot- ASPMOptComp-");
    // A structure the library does not know gives no readings, and a line of nothing none.
    browser_test::putDword(record, 0x40, 0x000200EE);
    EXPECT_EQ(explain(record, 0x50), "0x50: perhaps still capability 0xee at 0x40, whose length its bytes do not give");
}

} // namespace
