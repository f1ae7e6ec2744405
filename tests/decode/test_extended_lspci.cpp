// SPDX-License-Identifier: GPL-2.0-or-later
// Every extended capability of the saved buses in tests/data/extended_*.txt, decoded and held
// against what `lspci -vvv -F` printed for the same bytes: the structure's name, every flag
// in lspci's order and every valued field lspci shows.
#include "test_extended_fixture.h"

#include "decode/decode_function.h"

#include <gtest/gtest.h>

#include <set>

namespace decode::test {
namespace {

// The IDs whose registers lspci decodes, so that its flags and values can be compared.
const std::set<std::uint16_t> kDecodedByLspci{0x01, 0x02, 0x03, 0x05, 0x07, 0x09, 0x0B, 0x0D, 0x0E, 0x0F, 0x10, 0x12,
                                              0x13, 0x15, 0x18, 0x19, 0x1B, 0x1D, 0x1E, 0x1F, 0x23, 0x24, 0x2E};
// Processing hints: lspci says in sentences what the flags say; the sentence of the steering
// table's place is compared.
constexpr std::uint16_t kProcessingHints = 0x17;
// Error bits later revisions of the standard added, which lspci 3.9 does not show.
const std::set<std::string> kNewerErrorBits{
    "UncorrIntErr-",    "UncorrIntErr+",   "BlockedTLP-",    "BlockedTLP+",       "AtomicOpBlocked-",
    "AtomicOpBlocked+", "TLPBlockedErr-",  "TLPBlockedErr+", "PoisonTLPBlocked-", "PoisonTLPBlocked+",
    "DMWrReqBlocked-",  "DMWrReqBlocked+", "IDECheck-",      "IDECheck+",         "MisIDETLP-",
    "MisIDETLP+",       "PCRC_CHECK-",     "PCRC_CHECK+",    "TLPXlatBlocked-",   "TLPXlatBlocked+",
    "CorrIntErr-",      "CorrIntErr+",     "HeaderOF-",      "HeaderOF+"};
constexpr std::uint16_t kAdvancedErrors = 0x01;

std::vector<std::string> FlagsLspciShows(const Node& node, bool lastWord)
{
    std::vector<std::string> flags = FlagsOf(node, lastWord);
    if (node.id == kAdvancedErrors)
        std::erase_if(flags, [](const std::string& flag) { return kNewerErrorBits.count(flag) != 0; });
    return flags;
}

// lspci 3.9 names these IDs, but decodes none of their registers.
const std::set<std::uint16_t> kNamedByLspci{0x04, 0x06, 0x08, 0x25, 0x26, 0x27, 0x28};

// lspci writes a valued field as "Name: value", "Name value", "Name=value" or "Name:value",
// and pads a few values into columns.
bool ShowsValue(const std::string& text, const std::string& name, const std::string& meaning)
{
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        std::size_t value = at + name.size();
        if (value < text.size() && (text[value] == ':' || text[value] == '='))
            ++value;
        while (value < text.size() && (text[value] == ' ' || text[value] == '\t'))
            ++value;
        if (text.compare(value, meaning.size(), meaning) == 0)
            return true;
    }
    return false;
}

bool NamesField(const std::string& text, const std::string& name)
{
    for (const char* after : {":", " ", "=", "\t"})
        if (text.find(name + after) != std::string::npos)
            return true;
    return false;
}

class ExtendedAgainstLspci : public testing::TestWithParam<const char*> {};

TEST_P(ExtendedAgainstLspci, NamesFlagsAndValuesAgree)
{
    const std::string family = GetParam();
    const auto functions = ReadSavedBus("extended_" + family + ".txt");
    const auto printed = ReadLspciExtended("extended_" + family + "_lspci.txt");
    ASSERT_FALSE(functions.empty());
    std::size_t compared = 0;
    for (const SavedFunction& function : functions) {
        ASSERT_TRUE(printed.count(function.address)) << function.address;
        ASSERT_FALSE(printed.at(function.address).empty()) << function.address;
        for (const LspciCapability& capability : printed.at(function.address)) {
            SCOPED_TRACE(function.address + " " + capability.text);
            const Node node = DecodeAt(function.bytes, capability.offset);
            EXPECT_EQ(node.version, capability.version);
            EXPECT_FALSE(node.cutOff);
            if (kNamedByLspci.count(node.id)) {
                EXPECT_EQ(capability.title.rfind(node.name, 0), 0U) << node.name;
                ++compared;
                continue;
            }
            if (!kDecodedByLspci.count(node.id) && node.id != kProcessingHints)
                continue;
            EXPECT_TRUE(node.known);
            EXPECT_EQ(capability.title.rfind(node.name, 0), 0U) << node.name;
            if (node.id != kProcessingHints) {
                EXPECT_EQ(FlagsLspciShows(node, true), FlagTokens(capability.text));
                for (const std::string& flag : FlagsLspciShows(node, false)) {
                    const std::string withColon = flag.substr(0, flag.size() - 1) + ":" + flag.back();
                    EXPECT_TRUE(capability.text.find(flag) != std::string::npos ||
                                capability.text.find(withColon) != std::string::npos)
                        << flag;
                }
            }
            // A field without a name of its own is its register's value.
            for (const Register& reg : node.registers)
                for (const Field& field : reg.fields) {
                    const std::string& name = field.name.empty() ? reg.name : field.name;
                    if (!field.flag && NamesField(capability.text, name)) {
                        EXPECT_TRUE(ShowsValue(capability.text, name, field.meaning))
                            << reg.name << " " << name << " " << field.meaning;
                    }
                }
            ++compared;
        }
    }
    EXPECT_GT(compared, 0U);
}

// The whole function decoded: its extended list as lspci lists it, offset, version and name.
TEST_P(ExtendedAgainstLspci, TheListIsLspcisList)
{
    const std::string family = GetParam();
    const auto printed = ReadLspciExtended("extended_" + family + "_lspci.txt");
    for (const SavedFunction& function : ReadSavedBus("extended_" + family + ".txt")) {
        SCOPED_TRACE(function.address);
        const DecodedFunction decoded = DecodeFunction(function.bytes.data(), function.bytes.size());
        const std::vector<LspciCapability>& listed = printed.at(function.address);
        ASSERT_EQ(decoded.extended.size(), listed.size());
        for (std::size_t i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(decoded.extended[i].offset, listed[i].offset);
            EXPECT_EQ(decoded.extended[i].version, listed[i].version);
            // lspci 3.9 does not know the newest IDs; its title then gives the number alone.
            if (listed[i].title.rfind("Extended Capability ID", 0) != 0) {
                EXPECT_EQ(listed[i].title.rfind(decoded.extended[i].name, 0), 0U) << decoded.extended[i].name;
            }
        }
        EXPECT_EQ(decoded.extendedEnd, ListEnd::EndOfList);
    }
}

INSTANTIATE_TEST_SUITE_P(Families, ExtendedAgainstLspci,
                         testing::Values("errors", "channels", "identity", "root_complex", "routing", "virtualization",
                                         "bars", "power", "link", "security", "unknown"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
} // namespace decode::test
