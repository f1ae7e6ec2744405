// SPDX-License-Identifier: GPL-2.0-or-later
// What the device page shows for a record, without windows: the 31 numeric fields in their
// order and formats, the two name fields, and the dump values.

#include "browser/device_fields.h"

#include "browser/numeric_format.h"

#include "tests/browser/test_device_fields_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using browser::Radix;
using browser_test::distinctBytesRecord;
using browser_test::makeRecord;
using browser_test::putDword;

struct Shown {
    int controlId;
    std::string text;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    return out << shown.controlId << " \"" << shown.text << '"';
}

std::vector<Shown> shownFields(const cfgsnap::ScanRecord& record, Radix radix)
{
    std::vector<Shown> shown;
    for (const browser::NumericField& field : browser::NumericFields(record, radix))
        shown.push_back({field.controlId, browser::FormatValue(field.value, field.format).value_or("<bad format>")});
    return shown;
}

TEST(DeviceFields, EveryNumericFieldInOrderFromItsOwnBytes)
{
    struct Expected {
        int controlId;
        const char* hex;
        const char* decimal;
    };
    // Byte i of the record is i ^ 0xA5; bus 0x1A5, slot 0x3A with the reserved bits set.
    const Expected expected[] = {
        {1001, "a4a5", "42149"},
        {1002, "a6a7", "42663"},
        {1003, "a0a1", "41121"},
        {1004, "a2a3", "41635"},
        {1005, "ad", "173"},
        {1006, "ac", "172"},
        {1007, "af", "175"},
        {1008, "ae", "174"},
        {1009, "a9", "169"},
        {1010, "a8", "168"},
        {1011, "ab", "171"},
        {1012, "aa", "170"},
        {1035, "1a5", "421"}, // all 32 bits of the bus number, in the 8-bit format
        {1036, "1a", "26"},
        {1037, "01", "1"},
        {1013, "b6b7b4b5", "3065492661"},
        {1014, "b2b3b0b1", "2998120625"},
        {1015, "bebfbcbd", "3200236733"},
        {1016, "babbb8b9", "3132864697"},
        {1017, "86878485", "2257028229"},
        {1018, "82838081", "2189656193"},
        {1019, "8e8f8c8d", "2391772301"},
        {1020, "8889", "34953"},
        {1021, "8a8b", "35467"},
        {1028, "96979495", "2526516373"},
        {1029, "92939091", "2459144337"},
        {1030, "9e9f9c9d", "2661260445"},
        {1022, "99", "153"},
        {1023, "98", "152"},
        {1024, "9b", "155"},
        {1025, "9a", "154"},
    };
    std::vector<Shown> hex;
    std::vector<Shown> decimal;
    for (const Expected& field : expected) {
        hex.push_back({field.controlId, field.hex});
        decimal.push_back({field.controlId, field.decimal});
    }
    const cfgsnap::ScanRecord record = distinctBytesRecord();
    EXPECT_EQ(shownFields(record, Radix::Hexadecimal), hex);
    EXPECT_EQ(shownFields(record, Radix::Decimal), decimal);
}

TEST(DeviceFields, TypicalValues)
{
    struct Case {
        const char* what;
        cfgsnap::ScanRecord record;
        int controlId;
        const char* hex;
        const char* decimal;
    };
    cfgsnap::ScanRecord bar = makeRecord(0x8086, 0x1229);
    putDword(bar, 0x10, 0xE0000008);
    cfgsnap::ScanRecord line = makeRecord(0x8086, 0x1229);
    line.configSpace[0x3C] = 0x0A;
    const cfgsnap::ScanRecord slot = makeRecord(0x8086, 0x1229, 0, 0x27);
    const Case cases[] = {
        {"vendor", makeRecord(0x8086, 0x1229), 1001, "8086", "32902"},
        {"device", makeRecord(0x8086, 0x1229), 1002, "1229", "4649"},
        {"base address", bar, 1013, "e0000008", "3758096392"},
        {"interrupt line", line, 1022, "0a", "10"},
        {"bus", slot, 1035, "00", "0"},
        {"device number", slot, 1036, "07", "7"},
        {"function number", slot, 1037, "01", "1"},
    };
    for (const Case& c : cases) {
        for (const auto& [radix, text] : {std::pair{Radix::Hexadecimal, c.hex}, std::pair{Radix::Decimal, c.decimal}}) {
            bool found = false;
            for (const Shown& shown : shownFields(c.record, radix)) {
                if (shown.controlId == c.controlId) {
                    EXPECT_EQ(shown.text, text) << c.what;
                    found = true;
                }
            }
            EXPECT_TRUE(found) << c.what;
        }
    }
}

TEST(DeviceFields, NameFields)
{
    struct Case {
        std::uint16_t vendorId;
        std::uint16_t deviceId;
        bool vendorShown;
        const char* vendorText; // nullptr: the field keeps its text
        bool chipShown;
        const char* chipText;
    };
    const Case cases[] = {
        {0x8086, 0x1229, true, "Intel Corporation", true, "82557: Fast Ethernet LAN Controller"},
        {0x0E11, 0x0001, true, "Compaq", true, "EISA Bridge"},
        {0x0E11, 0x1000, true, "Compaq", true, "Triflex/PCI CPU Bridge"},
        {0x1023, 0x9750, true, "Trident Microsystems", false, nullptr}, // first row has neither name
        {0x8086, 0xBEEF, true, "Intel Corporation", false, nullptr},    // pair not listed
        {0xFFFF, 0xFFFF, true, "ILLEGITIMATE VENDOR ID", false, nullptr},
        {0xBEEF, 0x0001, false, nullptr, false, nullptr}, // vendor not listed
    };
    for (const Case& c : cases) {
        const cfgsnap::ScanRecord record = makeRecord(c.vendorId, c.deviceId);
        const browser::NameField vendor = browser::VendorField(record);
        const browser::NameField chip = browser::ChipField(record);
        SCOPED_TRACE(testing::Message() << std::hex << c.vendorId << '/' << c.deviceId);
        EXPECT_EQ(vendor.shown, c.vendorShown);
        EXPECT_EQ(vendor.text, c.vendorText ? std::optional<std::string>(c.vendorText) : std::nullopt);
        EXPECT_EQ(chip.shown, c.chipShown);
        EXPECT_EQ(chip.text, c.chipText ? std::optional<std::string>(c.chipText) : std::nullopt);
    }
}

TEST(DeviceFields, DumpIsTheDeviceSpecificBytesAsLittleEndianDwords)
{
    const auto values = browser::DumpValues(distinctBytesRecord());
    ASSERT_EQ(values.size(), 48u);
    EXPECT_EQ(values[0], 0xE6E7E4E5u);  // bytes 0x40..0x43
    EXPECT_EQ(values[1], 0xE2E3E0E1u);  // 0x44..0x47
    EXPECT_EQ(values[47], 0x5A5B5859u); // 0xFC..0xFF, the last bytes of configuration space
}

} // namespace
