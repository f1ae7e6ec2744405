// SPDX-License-Identifier: GPL-2.0-or-later
// The decoding set against what `lspci -vvv -F` printed for the same saved buses: the
// capability lists (offsets, IDs, extended versions), every `Name+`/`Name-` flag, and the link
// speeds and widths. The buses are this machine's (a virtual one), one made of structures of
// every kind written for these tests from the register definitions, and the fuzz-like lists of
// the saved-bus reader's tests, whose broken pointers lspci follows further than the walk.

#include "decode/decode_function.h"
#include "tests/decode/lspci_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using decode::DecodedFunction;
using decode::Node;
using decode_test::LspciFunction;
using decode_test::LspciSection;

std::string dataFile(const char* name)
{
    return std::string(SLOTWEAVE_TEST_DATA_DIR) + "/" + name;
}

// The ID lspci's words name, for the capabilities these buses hold.
int standardId(const std::string& title)
{
    static const std::pair<const char*, int> kTitles[] = {
        {"Power Management", 0x01},
        {"AGP3", 0x0E},
        {"AGP", 0x02},
        {"Vital Product Data", 0x03},
        {"Slot ID", 0x04},
        {"MSI:", 0x05},
        {"CompactPCI hot-swap", 0x06},
        {"PCI-X", 0x07},
        {"HyperTransport", 0x08},
        {"Vendor Specific", 0x09},
        {"Debug port", 0x0A},
        {"CompactPCI central", 0x0B},
        {"Hot-plug capable", 0x0C},
        {"Subsystem", 0x0D},
        {"Express", 0x10},
        {"MSI-X", 0x11},
        {"SATA HBA", 0x12},
        {"PCI Advanced Features", 0x13},
        {"Enhanced Allocation", 0x14},
        {"Null", 0x00},
    };
    if (title.rfind("Capability ID 0x", 0) == 0)
        return static_cast<int>(std::strtoul(title.c_str() + 16, nullptr, 16));
    for (const auto& [prefix, id] : kTitles) {
        if (title.rfind(prefix, 0) == 0)
            return id;
    }
    return -1;
}

int extendedId(const std::string& title)
{
    static const std::pair<const char*, int> kTitles[] = {
        {"Advanced Error Reporting", 0x01},
        {"Device Serial Number", 0x03},
        {"Vendor Specific", 0x0B},
        {"Access Control Services", 0x0D},
    };
    for (const auto& [prefix, id] : kTitles) {
        if (title.rfind(prefix, 0) == 0)
            return id;
    }
    return -1;
}

// Every flag lspci printed is among the node's, with the same value; lspci's names repeat
// within one capability ("MRL" in a slot's status and in what changed), so each is taken once.
void expectFlags(const LspciSection& section, const Node& node, const std::string& where)
{
    std::multimap<std::string, bool> ours;
    for (const decode::Register& reg : node.registers) {
        for (const decode::Field& field : reg.fields) {
            if (field.flag)
                ours.emplace(field.name, field.set());
        }
    }
    for (const auto& [name, value] : decode_test::Flags(section)) {
        const auto range = ours.equal_range(name);
        auto match = range.first;
        while (match != range.second && match->second != value)
            ++match;
        if (match == range.second) {
            ADD_FAILURE() << where << ": lspci shows " << name << (value ? '+' : '-')
                          << (range.first == range.second ? ", which the decoding lacks" : ", the decoding differs");
            continue;
        }
        ours.erase(match);
    }
}

const decode::Field* field(const Node& node, const std::string& reg, const std::string& name)
{
    for (const decode::Register& r : node.registers) {
        if (r.name != reg)
            continue;
        for (const decode::Field& f : r.fields) {
            if (f.name == name)
                return &f;
        }
    }
    return nullptr;
}

void expectLink(const LspciSection& section, const Node& node, const std::string& where)
{
    for (const char* reg : {"LnkCap", "LnkSta"}) {
        for (const char* name : {"Speed", "Width"}) {
            const std::string theirs = decode_test::Value(section, reg, name);
            if (theirs.empty())
                continue;
            const decode::Field* ours = field(node, reg, name);
            ASSERT_NE(ours, nullptr) << where << " " << reg << " " << name;
            EXPECT_EQ(ours->meaning, theirs) << where << " " << reg << " " << name;
        }
    }
}

// The windows of a bridge's header, which lspci writes out whole: "de000000-df0fffff [size=17M]
// [32-bit]".
void expectWindows(const LspciSection& header, const Node& node, const std::string& where)
{
    for (const char* key : {"I/O behind bridge", "Memory behind bridge", "Prefetchable memory behind bridge",
                            "Memory window 0", "Memory window 1", "I/O window 0", "I/O window 1"}) {
        const std::string prefix = std::string("\t") + key + ": ";
        for (const std::string& line : header.lines) {
            if (line.rfind(prefix, 0) != 0)
                continue;
            const decode::Field* ours = field(node, key, "");
            ASSERT_NE(ours, nullptr) << where << " " << key;
            EXPECT_EQ(ours->meaning, line.substr(prefix.size())) << where << " " << key;
        }
    }
}

// Valued fields, by the key lspci prints them under, the register that holds them in the tree
// ("" for the capability's own line) and the field's name.
struct ValuedField {
    const char* key;
    const char* reg;
    const char* name;
    bool toLineEnd = false; // the value is all the rest of lspci's line
};

constexpr ValuedField kValuedFields[] = {
    {"Bus", "Bus", "primary"},
    {"Bus", "Bus", "secondary"},
    {"Bus", "Bus", "subordinate"},
    {"Bus", "Bus", "sec-latency"},
    {"Status", "Status", "DEVSEL"},
    {"Secondary status", "Secondary status", "DEVSEL"},
    {"Flags", "Flags", "AuxCurrent"},
    {"Status", "Status", "DSel"},
    {"Status", "Status", "DScale"},
    {"MSI", "", "Count"},
    {"MSI-X", "", "Count"},
    {"Vector table", "Vector table", "BAR"},
    {"Vector table", "Vector table", "offset"},
    {"PBA", "PBA", "BAR"},
    {"PBA", "PBA", "offset"},
    {"Debug port", "", "BAR"},
    {"Debug port", "", "offset"},
    {"Status", "Status", "RQ"},
    {"Status", "Status", "ArqSz"},
    {"Status", "Status", "Cal"},
    {"Status", "Status", "Rate"},
    {"Command", "Command", "Rate"},
    {"Command", "Command", "RBC"},
    {"Command", "Command", "OST"},
    {"Status", "Status", "Dev"},
    {"Status", "Status", "DMMRBC"},
    {"Status", "Status", "DMOST"},
    {"Status", "Status", "DMCRS"},
    {"Secondary Status", "Secondary Status", "Freq"},
    {"Upstream", "Upstream", "Capacity"},
    {"Downstream", "Downstream", "CommitmentLimit"},
    {"Command", "Command", "BaseUnitID"},
    {"Command", "Command", "UnitCnt"},
    {"Command", "Command", "DevNum"},
    {"Link Config 0", "Link Config 0", "MLWI"},
    {"Link Config 0", "Link Config 0", "LWO"},
    {"Link Config", "Link Config", "MLWO"},
    {"Link Frequency 0", "Link Frequency 0", ""},
    {"Link Frequency", "Link Frequency", ""},
    {"Revision ID", "Revision ID", ""},
    {"Prefetchable memory behind bridge Upper", "Prefetchable memory behind bridge Upper", ""},
    {"Bus Number", "Bus Number", ""},
    {"DevCap", "DevCap", "MaxPayload"},
    {"DevCap", "DevCap", "PhantFunc"},
    {"DevCap", "DevCap", "Latency L0s"},
    {"DevCap", "DevCap", "SlotPowerLimit"},
    {"DevCtl", "DevCtl", "MaxPayload"},
    {"DevCtl", "DevCtl", "MaxReadReq"},
    {"LnkCap", "LnkCap", "Port"},
    {"LnkCap", "LnkCap", "ASPM"},
    {"LnkCap", "LnkCap", "Exit Latency L0s"},
    {"LnkCtl", "LnkCtl", "ASPM"},
    {"LnkCtl", "LnkCtl", "RCB"},
    {"SltCap", "SltCap", "Slot"},
    {"SltCap", "SltCap", "PowerLimit"},
    {"SltCtl", "SltCtl", "AttnInd"},
    {"SltCtl", "SltCtl", "PwrInd"},
    {"RootSta", "RootSta", "PME ReqID"},
    {"DevCap2", "DevCap2", "Completion Timeout"},
    {"DevCap2", "DevCap2", "OBFF"},
    {"DevCap2", "DevCap2", "MaxEETLPPrefixes"},
    {"DevCap2", "DevCap2", "EmergencyPowerReduction"},
    {"DevCap2", "DevCap2", "LN System CLS"},
    {"DevCtl2", "DevCtl2", "Completion Timeout"},
    {"DevCtl2", "DevCtl2", "OBFF"},
    {"LnkCap2", "LnkCap2", "Supported Link Speeds"},
    {"LnkCtl2", "LnkCtl2", "Target Link Speed"},
    {"LnkCtl2", "LnkCtl2", "Selectable De-emphasis"},
    {"LnkCtl2", "LnkCtl2", "Transmit Margin"},
    {"LnkSta2", "LnkSta2", "Current De-emphasis Level"},
    {"LnkSta2", "LnkSta2", "CrosslinkRes"},
    {"LnkSta2", "LnkSta2", "DownstreamComp"},
    {"Entry 0", "Entry 0", "EntrySize"},
    {"Entry 0", "Entry 0", "BAR Equivalent Indicator", true},
    {"Entry 0", "Entry 0", "PrimaryProperties", true},
    {"Entry 1", "Entry 1", "SecondaryProperties", true},
    {"Base", "Base", ""},
    {"MaxOffset", "MaxOffset", ""},
    {"AFCap", "AFCap", "TP"},
};

// Every valued field lspci shows has the same words in the tree. Returns how many it compared.
int expectValues(const LspciSection& section, const Node& node, const std::string& where)
{
    int compared = 0;
    for (const ValuedField& valued : kValuedFields) {
        const std::optional<std::string> theirs =
            decode_test::FieldValue(section, valued.key, valued.name, valued.toLineEnd);
        if (!theirs || theirs->empty())
            continue;
        // Keys repeat across capabilities ("Status"): only the node that has the register answers.
        bool hasRegister = false;
        for (const decode::Register& reg : node.registers)
            hasRegister = hasRegister || reg.name == valued.reg;
        if (!hasRegister)
            continue;
        const decode::Field* ours = field(node, valued.reg, valued.name);
        if (ours == nullptr) {
            ADD_FAILURE() << where << ": " << valued.key << " " << valued.name << " is missing; lspci: " << *theirs;
            continue;
        }
        EXPECT_EQ(ours->meaning, *theirs) << where << ": " << valued.key << " " << valued.name;
        ++compared;
    }
    return compared;
}

struct Comparison {
    int functions = 0;
    int capabilities = 0;
    int flags = 0;
    int values = 0;
};

// `prefixOnly`: lspci follows pointers into the header, which the walk refuses; up to there
// the lists agree.
void compare(const char* saved, const char* verbose, Comparison& count, bool prefixOnly = false)
{
    const auto theirs = decode_test::ReadLspciVerbose(dataFile(verbose));
    for (const decode_test::SavedFunction& function : decode_test::ReadSavedBus(dataFile(saved))) {
        const auto found = theirs.find(function.address);
        if (found == theirs.end()) {
            ADD_FAILURE() << function.address << " is missing from " << verbose;
            continue;
        }
        ++count.functions;
        const LspciFunction& lspci = found->second;
        const DecodedFunction ours = decode::DecodeFunction(function.bytes.data(), function.bytes.size());
        expectFlags(lspci.header, ours.header, function.address + " header");
        expectWindows(lspci.header, ours.header, function.address + " header");
        count.values += expectValues(lspci.header, ours.header, function.address + " header");
        count.flags += static_cast<int>(decode_test::Flags(lspci.header).size());

        std::vector<const LspciSection*> standard;
        std::vector<const LspciSection*> extended;
        for (const LspciSection& section : lspci.capabilities)
            (section.version >= 0 ? extended : standard).push_back(&section);
        if (prefixOnly) {
            EXPECT_LE(ours.capabilities.size(), standard.size()) << function.address;
            standard.resize(std::min(standard.size(), ours.capabilities.size()));
        }
        ASSERT_EQ(ours.capabilities.size(), standard.size()) << function.address;
        for (std::size_t i = 0; i < standard.size(); ++i) {
            const Node& node = ours.capabilities[i];
            const std::string where = function.address + " [" + std::to_string(node.offset) + "] " + node.name;
            EXPECT_EQ(node.offset, standard[i]->offset) << where;
            EXPECT_EQ(static_cast<int>(node.id), standardId(standard[i]->title)) << where << ": " << standard[i]->title;
            expectFlags(*standard[i], node, where);
            expectLink(*standard[i], node, where);
            count.values += expectValues(*standard[i], node, where);
            count.flags += static_cast<int>(decode_test::Flags(*standard[i]).size());
            ++count.capabilities;
        }
        ASSERT_EQ(ours.extended.size(), extended.size()) << function.address;
        for (std::size_t i = 0; i < extended.size(); ++i) {
            const Node& node = ours.extended[i];
            EXPECT_EQ(node.offset, extended[i]->offset) << function.address;
            EXPECT_EQ(node.version, extended[i]->version) << function.address;
            const int id = extendedId(extended[i]->title);
            if (id >= 0) {
                EXPECT_EQ(node.id, id) << function.address << ": " << extended[i]->title;
            }
            ++count.capabilities;
        }
    }
}

TEST(LspciAgreement, OnThisMachinesBus)
{
    Comparison count;
    compare("machine_kvm_xxxx.txt", "machine_kvm_xxxx_vvv.txt", count);
    EXPECT_EQ(count.functions, 6);
    EXPECT_GT(count.capabilities, 20);
}

TEST(LspciAgreement, OnEveryKindOfStandardCapability)
{
    Comparison count;
    compare("decode_bus.txt", "decode_bus_vvv.txt", count);
    EXPECT_EQ(count.functions, 13);
    EXPECT_GT(count.flags, 900);
    EXPECT_GT(count.values, 200);
}

TEST(LspciAgreement, OnBrokenListsUpToWhereTheWalkStops)
{
    Comparison count;
    compare("cfgsnap_bus.txt", "cfgsnap_bus_vvv.txt", count, true);
    compare("cfgsnap_extended.txt", "cfgsnap_extended_vvv.txt", count, true);
    EXPECT_EQ(count.functions, 8);
}

} // namespace
