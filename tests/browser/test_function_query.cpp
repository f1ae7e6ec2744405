// SPDX-License-Identifier: GPL-2.0-or-later
// What the Find field matches, over a few functions: every usual form of an address, the
// identifiers, the class code and the names, and what must not match.

#include "browser/function_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using browser::FunctionFacts;
using browser::FunctionQuery;

FunctionFacts Facts(std::uint32_t busNumber, unsigned device, unsigned function, std::uint16_t vendor,
                    std::uint16_t deviceId, std::uint32_t classCode, std::vector<std::string> names,
                    const std::string& driver = {})
{
    FunctionFacts facts;
    facts.busNumber = busNumber;
    facts.device = static_cast<std::uint8_t>(device);
    facts.function = static_cast<std::uint8_t>(function);
    facts.vendorId = vendor;
    facts.deviceId = deviceId;
    facts.classCode = classCode;
    for (const std::string& name : names)
        browser::AddName(facts.names, name);
    browser::AddName(facts.driver, driver);
    return facts;
}

// 0:31:3 Intel SMBus, 2:0:0 Intel network, domain 1 bus 2 (256 + 2) 0:0 a Realtek audio device; the
// first two with their drivers bound.
const std::vector<FunctionFacts> kFunctions = {
    Facts(0, 31, 3, 0x8086, 0x10d3, 0x0c0500, {"Intel", "Intel Corporation", "SMBus Controller"}, "i801_smbus"),
    Facts(2, 0, 0, 0x8086, 0x1533, 0x020000, {"Intel", "I210 Gigabit Network Connection"}, "igb"),
    Facts(258, 0, 0, 0x10ec, 0x8168, 0x040300, {"Realtek", "RTL8111 Audio"}),
};

// Which of kFunctions a text matches, as a string of 0 and 1.
std::string Matches(const std::string& text)
{
    const FunctionQuery query(text);
    std::string which;
    for (const FunctionFacts& facts : kFunctions)
        which += query.matches(facts) ? '1' : '0';
    return which;
}

TEST(FunctionQuery, MatchesAddressesIdentifiersClassesAndNames)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"", "111"},
        {"   ", "111"},
        // Addresses: the tab's decimal form, lspci's with and without domain, a bus alone.
        {"0:31:3", "100"},
        {"258:0:0", "001"},
        {"00:1f.3", "100"},
        {"0000:00:1f.3", "100"},
        {"0001:02:00.0", "001"},
        {"02:00.0", "010"},
        {"02:", "011"},
        {"2:", "011"},
        {"0:31:4", "000"},
        {"00:1f.7", "000"},
        // Identifiers: vendor, device, vendor and device, device alone.
        {"8086", "110"},
        {"10d3", "100"},
        {"8086:10d3", "100"},
        {"10ec:10d3", "000"},
        {":1533", "010"},
        {":8086", "000"},
        // Class codes: class and subclass, base class.
        {"0c05", "100"},
        {"0403", "001"},
        {"02", "010"},
        // Names, without regard to case; a part of one.
        {"smbus", "100"},
        {"INTEL", "110"},
        {"gigabit net", "010"},
        {"audio", "001"},
        {"nvidia", "000"},
        // A name part that looks like nothing else.
        {"rtl81", "001"},
        // The bound driver, whole or in part; a function with none bound matches no driver.
        {"igb", "010"},
        {"I801_SMB", "100"},
        {"_", "100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Matches(c.text), c.expected) << '"' << c.text << '"';
}

} // namespace
