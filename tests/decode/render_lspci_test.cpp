// SPDX-License-Identifier: GPL-2.0-or-later
// The text report set against what `lspci -vvv -F` printed for the same saved buses, read by the
// same reader: the same functions, the same capability lists (offset and version), every flag
// lspci prints with the same sign, and the link's speed and width in lspci's words.

#include "decode/decode_function.h"
#include "decode/render_text.h"

#include "tests/decode/lspci_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

namespace {

std::string Data(const std::string& name)
{
    return std::string(SLOTWEAVE_TEST_DATA_DIR) + "/" + name;
}

decode::FunctionAddress AddressOf(const std::string& slot)
{
    unsigned domain = 0, bus = 0, device = 0, function = 0;
    if (std::sscanf(slot.c_str(), "%x:%x:%x.%u", &domain, &bus, &device, &function) != 4) {
        domain = 0;
        std::sscanf(slot.c_str(), "%x:%x.%u", &bus, &device, &function);
    }
    return {domain, bus, device, function};
}

// The text report of a saved bus, written where the lspci reader can read it.
std::string ReportFile(const std::string& saved)
{
    std::string text;
    for (const decode_test::SavedFunction& function : decode_test::ReadSavedBus(saved)) {
        const decode::DecodedFunction decoded = decode::DecodeFunction(function.bytes.data(), function.bytes.size());
        decode::AppendFunctionText(text, {AddressOf(function.address), "Device", function.bytes, &decoded});
    }
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("slotweave-report-" + std::to_string(::getpid()) + "-" + std::filesystem::path(saved).filename().string()))
            .string();
    std::ofstream(path) << text;
    return path;
}

// The flags of a capability as a multiset: lspci prints some names in more than one register
// (ExtTag in DevCap and DevCtl), and wraps long registers onto lines of their own.
std::map<std::pair<std::string, bool>, int> FlagCounts(const decode_test::LspciSection& section)
{
    std::map<std::pair<std::string, bool>, int> counts;
    for (const auto& flag : decode_test::Flags(section))
        ++counts[flag];
    return counts;
}

// The word after `name` on the section's LnkSta line: "Speed 2.5GT/s" gives "2.5GT/s".
std::string LinkWord(const decode_test::LspciSection& section, const std::string& name)
{
    for (const std::string& line : section.lines) {
        const std::size_t key = line.find("LnkSta:");
        if (key == std::string::npos)
            continue;
        const std::size_t at = line.find(name + " ", key);
        if (at == std::string::npos)
            return {};
        const std::size_t from = at + name.size() + 1;
        return line.substr(from, line.find_first_of(" ,\t", from) - from);
    }
    return {};
}

class RenderAgainstLspci : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(RenderAgainstLspci, SameListsFlagsAndLink)
{
    const std::string report = ReportFile(Data(GetParam().first));
    const auto ours = decode_test::ReadLspciVerbose(report);
    std::filesystem::remove(report);
    const auto lspci = decode_test::ReadLspciVerbose(Data(GetParam().second));
    ASSERT_FALSE(lspci.empty());
    ASSERT_EQ(ours.size(), lspci.size());
    for (const auto& [address, theirs] : lspci) {
        SCOPED_TRACE(address);
        const auto found = ours.find(address);
        ASSERT_NE(found, ours.end());
        const decode_test::LspciFunction& mine = found->second;
        ASSERT_EQ(mine.capabilities.size(), theirs.capabilities.size());
        for (std::size_t i = 0; i < theirs.capabilities.size(); ++i) {
            const decode_test::LspciSection& a = mine.capabilities[i];
            const decode_test::LspciSection& b = theirs.capabilities[i];
            SCOPED_TRACE(b.title);
            EXPECT_EQ(a.offset, b.offset);
            EXPECT_EQ(a.version, b.version);
            // Every flag lspci prints, with its sign, as often as lspci prints it.
            const auto ourFlags = FlagCounts(a);
            for (const auto& [flag, count] : FlagCounts(b)) {
                const auto found = ourFlags.find(flag);
                EXPECT_GE(found != ourFlags.end() ? found->second : 0, count)
                    << flag.first << (flag.second ? "+" : "-");
            }
            for (const char* link : {"Speed", "Width"})
                EXPECT_EQ(LinkWord(a, link), LinkWord(b, link)) << link;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SavedBuses, RenderAgainstLspci,
                         ::testing::Values(std::pair{"decode_bus.txt", "decode_bus_vvv.txt"},
                                           std::pair{"machine_kvm_xxxx.txt", "machine_kvm_xxxx_vvv.txt"},
                                           std::pair{"cfgsnap_extended.txt", "cfgsnap_extended_vvv.txt"},
                                           std::pair{"extended_errors.txt", "extended_errors_lspci.txt"},
                                           std::pair{"extended_link.txt", "extended_link_lspci.txt"},
                                           std::pair{"extended_virtualization.txt",
                                                     "extended_virtualization_lspci.txt"},
                                           std::pair{"extended_routing.txt", "extended_routing_lspci.txt"}),
                         [](const auto& info) {
                             std::string name = info.param.first;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 c = c == '_' ? 'X' : c;
                             return name;
                         });

} // namespace
