// SPDX-License-Identifier: GPL-2.0-or-later
// The explanations of the device page's numeric and name fields, on real functions' headers:
// Command and Status bits, 64-bit and I/O base addresses, header layouts and the bridge's
// registers under type-0 names, BIST, interrupts, timing, ROM, the capabilities pointer, and
// names from a list file of the test's own or from no list at all.

#include "browser/register_explain.h"

#include "browser/system_id_names.h"

#include "tests/browser/machine_records.h"
#include "tests/browser/test_device_fields_records.h"
#include "tests/browser/test_ids_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using browser::ExplainNumericField;
using browser_test::recordFromDump;

// An Intel 82576 function of a saved bus (tests/data/cfgsnap_bus.txt, 0000:02:00.1).
constexpr const char* kIntelNic = R"(00: 86 80 c9 10 07 01 10 00 01 00 00 02 10 00 80 00
10: 00 00 e0 f7 00 00 00 00 21 e0 00 00 00 40 ec f7
20: 00 00 00 00 00 00 00 00 00 00 00 00 f4 1a 00 11
30: 00 00 00 00 40 00 00 00 00 00 00 00 0a 02 00 00)";

// A PCI-to-PCI bridge leading to buses 1 to 5, with an I/O and a memory window.
constexpr const char* kBridge = R"(00: 86 80 48 24 07 01 10 00 01 00 04 06 10 00 01 00
10: 00 00 00 00 00 00 00 00 00 01 05 40 e0 f0 00 22
20: e0 f7 f0 f7 f1 ff 01 00 00 00 00 00 00 00 00 00
30: 00 00 00 00 50 00 00 00 00 00 00 00 ff 00 02 00)";

struct FieldCase {
    const char* record;
    int control;
    std::vector<const char*> has;
    std::vector<const char*> hasNot;
};

class FieldExplanations : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldExplanations, DecodeTheShownValue)
{
    const FieldCase& c = GetParam();
    const std::string text = ExplainNumericField(recordFromDump(c.record), c.control, nullptr);
    for (const char* part : c.has)
        EXPECT_NE(text.find(part), std::string::npos) << "missing \"" << part << "\" in:\n" << text;
    for (const char* part : c.hasNot)
        EXPECT_EQ(text.find(part), std::string::npos) << "unexpected \"" << part << "\" in:\n" << text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FieldExplanations,
    testing::Values(
        // Command 0x0107 and Status 0x0010 of the saved bus's function.
        FieldCase{kIntelNic,
                  1003,
                  {"Command (offset 0x04): 0x0107", "bit 0, I/O Space", "bit 1, Memory Space", "bit 2, Bus Master",
                   "bit 8, SERR# Enable", "Interrupt Disable (bit 10) is clear"},
                  {"bit 3", "bit 6", "bit 10,"}},
        FieldCase{browser_test::kBalloon,
                  1003,
                  {"0x0406", "bit 1, Memory Space", "bit 2, Bus Master", "bit 10, Interrupt Disable"},
                  {"bit 0,", "is clear"}},
        FieldCase{kIntelNic,
                  1004,
                  {"Status (offset 0x06): 0x0010", "bit 4, Capabilities List", "DEVSEL timing (bits 9-10): fast"},
                  {"bit 7", "bit 9"}},
        FieldCase{kBridge, 1004, {"bit 4, Capabilities List", "DEVSEL timing (bits 9-10): fast"}, {}},
        // The virtual machine's balloon: one 64-bit memory address in Base Address 0 and 1.
        FieldCase{browser_test::kBalloon,
                  1013,
                  {"0x00000004", "64-bit address", "Base Address 0 and Base Address 1 hold one address",
                   "Not prefetchable", "Address: 0x0000004000000000", "size not known", "by writing"},
                  {"I/O"}},
        FieldCase{browser_test::kBalloon,
                  1014,
                  {"0x00000040", "upper 32 bits", "Base Address 0 and Base Address 1 hold one address",
                   "Address: 0x0000004000000000", "size not known"},
                  {}},
        FieldCase{browser_test::kBalloon,
                  1015,
                  {"0x00000000", "32-bit", "not implemented, or no address is assigned"},
                  {"64"}},
        FieldCase{kIntelNic, 1013, {"0xf7e00000", "a 32-bit address", "Address: 0xf7e00000"}, {"64-bit", "I/O"}},
        FieldCase{kIntelNic,
                  1015,
                  {"0x0000e021", "I/O space (bit 0 set)", "Address: 0x0000e020", "size not known"},
                  {"Memory"}},
        FieldCase{browser_test::kHostBridge, 1011, {"0x00", "Layout 0", "single-function"}, {"do not fit"}},
        FieldCase{kIntelNic, 1011, {"0x80", "Layout 0", "Bit 7 set: a multi-function device"}, {}},
        FieldCase{kBridge, 1011, {"0x01", "Layout 1", "PCI-to-PCI bridge", "type-0 names do not fit"}, {}},
        // A bridge's bus numbers and windows where the page says Base Address 2 to 5.
        FieldCase{kBridge,
                  1015,
                  {"Base Address 2 (offset 0x18): 0x40050100", "does not fit",
                   "Secondary Latency Timer (offset 0x1b): 0x40", "Subordinate Bus Number (offset 0x1a): 0x05",
                   "Secondary Bus Number (offset 0x19): 0x01", "Primary Bus Number (offset 0x18): 0x00",
                   "Bus numbers: the bridge sits on bus 0; buses 1 to 5 lie behind it."},
                  {"Size"}},
        FieldCase{kBridge,
                  1016,
                  {"Secondary Status (offset 0x1e): 0x2200", "I/O Limit (offset 0x1d): 0xf0",
                   "I/O Base (offset 0x1c): 0xe0",
                   "I/O window (16-bit addresses): 0xe000 to 0xffff forwarded to the secondary bus."},
                  {"Memory window"}},
        FieldCase{kBridge, 1017, {"Memory window: 0xf7e00000 to 0xf7ffffff forwarded"}, {"I/O window"}},
        FieldCase{kBridge,
                  1018,
                  {"Prefetchable Memory Base (offset 0x24): 0xfff1",
                   "Prefetchable memory window: none (the limit lies below the base)."},
                  {}},
        FieldCase{kBridge,
                  1024,
                  {"Min_Gnt", "Bridge Control (offset 0x3e): 0x0002", "Bridge Control bits set: 1 SERR# Enable."},
                  {"burst"}},
        FieldCase{kBridge, 1013, {"Base Address 0", "32-bit"}, {"does not fit"}},
        FieldCase{kBridge, 1029, {"Capabilities Pointer", "0x50"}, {"does not fit"}},
        FieldCase{kIntelNic, 1023, {"Interrupt Pin (offset 0x3d): 0x02", "INTB#"}, {}},
        FieldCase{browser_test::kHostBridge, 1023, {"0x00", "uses no interrupt pin"}, {"INT"}},
        FieldCase{kIntelNic, 1022, {"Interrupt Line (offset 0x3c): 0x0a", "IRQ 10"}, {"routes nothing"}},
        FieldCase{kBridge, 1022, {"0xff", "unknown, or not connected"}, {}},
        FieldCase{kIntelNic, 1009, {"Cache Line Size (offset 0x0c): 0x10", "16 units of 32 bits", "64 bytes"}, {}},
        FieldCase{browser_test::kBalloon, 1009, {"0: not set"}, {}},
        FieldCase{kIntelNic, 1010, {"Latency Timer (offset 0x0d): 0x00", "0 PCI clocks"}, {}},
        FieldCase{kIntelNic, 1012, {"BIST (offset 0x0f): 0x00", "no built-in self test"}, {"Completion"}},
        FieldCase{
            kIntelNic,
            1029,
            {"Reserved1 (offset 0x34): 0x00000040", "Capabilities Pointer", "starts at 0x40", "0x40 Null capability"},
            {}},
        FieldCase{browser_test::kBalloon,
                  1029,
                  {"The list: 0x40 Vendor Specific, 0x50 Vendor Specific, 0x60 Vendor Specific, "
                   "0x70 Vendor Specific, 0x84 Vendor Specific, 0x98 MSI-X."},
                  {"broken"}},
        FieldCase{browser_test::kHostBridge, 1029, {"Reserved. Status bit 4 is clear"}, {"Pointer"}},
        FieldCase{browser_test::kBalloon,
                  1020,
                  {"Subsystem Vendor ID (offset 0x2c): 0x1af4", "maker of the card"},
                  {"Today"}},
        FieldCase{browser_test::kHostBridge, 1021, {"0: the function names no subsystem"}, {}},
        FieldCase{kIntelNic, 1001, {"Vendor ID (offset 0x00): 0x8086", "Built-in name: Intel Corporation"}, {"Today"}},
        FieldCase{browser_test::kBalloon, 1001, {"0x1af4"}, {"Built-in", "Today"}},
        FieldCase{browser_test::kBalloon, 1008, {"Base Class (offset 0x0b): 0xff"}, {"Name"}},
        FieldCase{browser_test::kBlock, 1006, {"Programming Interface (offset 0x09): 0x00", "class 0x01 0x80"}, {}}));

TEST(FieldExplanations, BistAndRomBitsByName)
{
    cfgsnap::ScanRecord record = browser_test::makeRecord(0x8086, 0x1229);
    record.configSpace[0x0F] = 0x83;
    EXPECT_NE(ExplainNumericField(record, 1012, nullptr).find("Completion code (bits 0-3): 3, the last test failed"),
              std::string::npos);
    record.configSpace[0x0F] = 0xC0;
    EXPECT_NE(ExplainNumericField(record, 1012, nullptr).find("a test is running"), std::string::npos);
    record.configSpace[0x0F] = 0x80;
    EXPECT_NE(ExplainNumericField(record, 1012, nullptr).find("0, the last test passed"), std::string::npos);

    browser_test::putDword(record, 0x30, 0xFEB80001);
    const std::string rom = ExplainNumericField(record, 1028, nullptr);
    EXPECT_NE(rom.find("Address: 0xfeb80000"), std::string::npos) << rom;
    EXPECT_NE(rom.find("Bit 0 (ROM Enable) set"), std::string::npos) << rom;
    EXPECT_NE(rom.find("size not known"), std::string::npos) << rom;
    browser_test::putDword(record, 0x30, 0xFEB80000);
    EXPECT_NE(ExplainNumericField(record, 1028, nullptr).find("Bit 0 (ROM Enable) clear"), std::string::npos);
}

TEST(FieldExplanations, A64BitAddressInTheLastRegisterHasNoUpperHalf)
{
    cfgsnap::ScanRecord record = browser_test::makeRecord(0x8086, 0x1229);
    browser_test::putDword(record, 0x24, 0xFE00000C);
    const std::string text = ExplainNumericField(record, 1018, nullptr);
    EXPECT_NE(text.find("no base address register follows"), std::string::npos) << text;
    EXPECT_NE(text.find("Prefetchable (bit 3 of Base Address 5 set)"), std::string::npos) << text;
    // Two pairs in a row: Base Address 2 starts the second pair, it is no upper half.
    browser_test::putDword(record, 0x10, 0x0000000C);
    browser_test::putDword(record, 0x18, 0xC000000C);
    browser_test::putDword(record, 0x1C, 0x00000001);
    EXPECT_NE(ExplainNumericField(record, 1015, nullptr).find("Address: 0x00000001c0000000"), std::string::npos);
    EXPECT_NE(ExplainNumericField(record, 1016, nullptr).find("upper 32 bits"), std::string::npos);
}

// With the system's facts a base address shows its region's size, the upper half of a pair the
// size of the pair's region, and a register the system gives no region says so.
TEST(FieldExplanations, TheSizeOfARegionWhereTheSourceKnowsIt)
{
    cfgsnap::ScanRecord balloon = recordFromDump(browser_test::kBalloon);
    browser_test::putDword(balloon, 0x30, 0xFEB80000);
    cfgsnap::FunctionFacts facts;
    facts.set(cfgsnap::RegionSizeKey(0), cfgsnap::kSourceLibpci, "524288");
    facts.set(cfgsnap::RegionSizeKey(2), cfgsnap::kSourceLibpci, "0");
    facts.set(cfgsnap::RegionSizeKey(cfgsnap::kRomRegion), cfgsnap::kSourceSavedBus, "262144");
    struct Case {
        int control;
        const char* has;
    };
    for (const Case& c : {Case{1013, "Size: 512K (libpci)"}, Case{1014, "Size: 512K (libpci)"},
                          Case{1015, "Size: none, the system gives this register no region (libpci)."},
                          Case{1016, "size not known"}, Case{1028, "Size: 256K (saved bus)"}}) {
        SCOPED_TRACE(c.control);
        const std::string text = ExplainNumericField(balloon, c.control, nullptr, decode::kConfigBytes, &facts);
        EXPECT_NE(text.find(c.has), std::string::npos) << text;
        const bool unknown = std::string(c.has) == "size not known";
        EXPECT_EQ(text.find("by writing") != std::string::npos, unknown) << text;
    }
}

TEST(FieldExplanations, NamesComeFromTheListBesideTheBuiltInOnes)
{
    testsupport::TempDir folder;
    const auto names = browser::SystemIdNames::Open(browser_test::writeIdsFile(folder));
    ASSERT_NE(names, nullptr);
    const cfgsnap::ScanRecord balloon = recordFromDump(browser_test::kBalloon);
    const cfgsnap::ScanRecord host = recordFromDump(browser_test::kHostBridge);
    EXPECT_NE(ExplainNumericField(balloon, 1001, names.get()).find("Today's name (system PCI ID list): Test Red Hat"),
              std::string::npos);
    EXPECT_NE(ExplainNumericField(balloon, 1002, names.get()).find("Test balloon"), std::string::npos);
    EXPECT_NE(ExplainNumericField(host, 1008, names.get()).find("Name (system PCI ID list): Test bridge"),
              std::string::npos);
    EXPECT_NE(ExplainNumericField(host, 1007, names.get()).find("Test host bridge class"), std::string::npos);
    EXPECT_NE(ExplainNumericField(balloon, 1021, names.get()).find("Today's name"), std::string::npos);

    const std::string vendor = browser::ExplainVendorName(host, names.get());
    EXPECT_NE(vendor.find("Built-in name: Intel Corporation"), std::string::npos) << vendor;
    EXPECT_NE(vendor.find("Today's name (system PCI ID list): Test Intel"), std::string::npos) << vendor;
    const std::string chip = browser::ExplainChipName(host, names.get());
    EXPECT_NE(chip.find("The built-in table has no name for this device"), std::string::npos) << chip;
    EXPECT_NE(chip.find("Test host bridge"), std::string::npos) << chip;
    // Without a list only the bytes and the built-in tables speak.
    EXPECT_EQ(browser::ExplainChipName(host, nullptr).find("Today"), std::string::npos);
}

TEST(FieldExplanations, EveryNumericFieldHasOne)
{
    const int controls[] = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011,
                            1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022,
                            1023, 1024, 1025, 1028, 1029, 1030, 1035, 1036, 1037};
    for (const char* dump : {browser_test::kBalloon, kBridge, kIntelNic}) {
        for (const int control : controls)
            EXPECT_FALSE(ExplainNumericField(recordFromDump(dump), control, nullptr).empty()) << control;
    }
    EXPECT_TRUE(ExplainNumericField(recordFromDump(kBridge), 1026, nullptr).empty());
    cfgsnap::ScanRecord remote = recordFromDump(kIntelNic, 0x1A5, cfgsnap::MakeSlotNumber(26, 1));
    EXPECT_EQ(ExplainNumericField(remote, 1035, nullptr), "Bus number 421: bus 165 of PCI domain 1 (the number is "
                                                          "domain x 256 + bus).");
    EXPECT_NE(ExplainNumericField(remote, 1037, nullptr).find("Function number 1 (0 to 7) of device 26"),
              std::string::npos);
}

// A function read without rights has zeros past its header: a list that starts there is not
// known, and must not read as a list of null capabilities. Only the structures whose ID and next
// pointer lie in the bytes read are named.
TEST(FieldExplanations, TheCapabilityListStopsAtTheBytesTheDriverRead)
{
    struct ReadCase {
        std::size_t readable;
        std::vector<const char*> has;
        std::vector<const char*> hasNot;
    };
    const ReadCase cases[] = {
        {64,
         {"starts at 0x40", "The list cannot be followed: the pointer at 0x34 gives 0x40, but the driver read only "
                            "the first 64 bytes of this function."},
         {"The list:", "Null"}},
        {0x50,
         {"The list: 0x40 Vendor Specific.", "the pointer at 0x41 gives 0x50, but the driver read only the first 80 "
                                             "bytes"},
         {"0x50 Vendor Specific"}},
        {256, {"The list: 0x40 Vendor Specific, 0x50 Vendor Specific"}, {"cannot be followed", "broken"}},
    };
    for (const ReadCase& c : cases) {
        const std::string text = ExplainNumericField(recordFromDump(browser_test::kBalloon), 1029, nullptr, c.readable);
        for (const char* part : c.has)
            EXPECT_NE(text.find(part), std::string::npos) << c.readable << ": missing \"" << part << "\" in:\n" << text;
        for (const char* part : c.hasNot)
            EXPECT_EQ(text.find(part), std::string::npos) << c.readable << ": unexpected \"" << part << "\" in:\n"
                                                          << text;
    }
}

} // namespace

namespace {

TEST(FieldExplanations, BridgeWindowsWithWideAddressesReadAsOne)
{
    cfgsnap::ScanRecord record = recordFromDump(kBridge);
    browser_test::putWord(record, 0x1C, 0x0101); // 32-bit I/O, base and limit 0
    browser_test::putDword(record, 0x30, 0x00010001);
    browser_test::putDword(record, 0x24, 0x00110001); // 64-bit prefetchable
    browser_test::putDword(record, 0x28, 0x00000040);
    browser_test::putDword(record, 0x2C, 0x00000040);
    EXPECT_NE(
        ExplainNumericField(record, 1016, nullptr).find("I/O window (32-bit addresses): 0x00010000 to 0x00010fff"),
        std::string::npos);
    EXPECT_NE(
        ExplainNumericField(record, 1028, nullptr).find("I/O window (32-bit addresses): 0x00010000 to 0x00010fff"),
        std::string::npos);
    const std::string prefetchable = ExplainNumericField(record, 1019, nullptr);
    EXPECT_NE(prefetchable.find("Prefetchable memory window (64-bit addresses): 0x0000004000000000 to "
                                "0x00000040001fffff"),
              std::string::npos)
        << prefetchable;
}

} // namespace
