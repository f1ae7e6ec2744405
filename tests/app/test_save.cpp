// SPDX-License-Identifier: GPL-2.0-or-later
// `slotweave --save` started as a user starts it: the saved bus it writes of a saved bus, of the
// driver's bus and of this machine's is what lspci writes of the same bus, byte for byte, and
// both lspci -F and Slotweave's own reader read it back to the same bytes. A saved bus also comes
// in on standard input.

#include "cfgsnap/dump_file.h"
#include "cfgsnap/dump_parser.h"
#include "decode/render_saved.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::ChildOptions;
using testsupport::RunChild;

std::string Fixture(const std::string& name)
{
    return std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/" + name;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What lspci writes of the bus in `arguments` (none: this machine's) with every domain and
// every byte it has.
testsupport::ChildRun Lspci(const std::vector<std::string>& arguments)
{
    ChildOptions child;
    child.arguments = {SLOTWEAVE_LSPCI, "-D", "-xxxx"};
    child.arguments.insert(child.arguments.end(), arguments.begin(), arguments.end());
    child.environment = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
    return RunChild(child);
}

// Every function of a saved bus as Slotweave's reader takes it: address, bytes given, bytes.
struct ReadBack {
    std::vector<std::string> addresses;
    std::vector<std::uint16_t> counts;
    std::vector<std::vector<std::uint8_t>> bytes;
};

ReadBack Read(const cfgsnap::DumpFile& dump)
{
    ReadBack read;
    auto extended = dump.extended.begin();
    for (std::size_t i = 0; i < dump.records.size(); ++i) {
        const cfgsnap::ScanRecord& record = dump.records[i];
        read.addresses.push_back(cfgsnap::FormatAddress(std::uint64_t{record.busNumber} << 8 | record.slotNumber));
        read.counts.push_back(dump.configBytes[i]);
        std::vector<std::uint8_t> bytes(record.configSpace, record.configSpace + cfgsnap::kConfigSpaceSize);
        if (extended != dump.extended.end() && extended->record == i) {
            bytes.insert(bytes.end(), extended->bytes.begin(), extended->bytes.end());
            ++extended;
        }
        read.bytes.push_back(std::move(bytes));
    }
    return read;
}

void ExpectSameBus(const cfgsnap::DumpFile& expected, const cfgsnap::DumpFile& actual)
{
    ASSERT_EQ(expected.error, 0u) << expected.reason;
    ASSERT_EQ(actual.error, 0u) << actual.reason;
    const ReadBack want = Read(expected);
    const ReadBack got = Read(actual);
    EXPECT_EQ(got.addresses, want.addresses);
    EXPECT_EQ(got.counts, want.counts);
    EXPECT_EQ(got.bytes, want.bytes);
}

// Each function's detail lines (those one tab in), by its address line's address.
std::map<std::string, std::vector<std::string>> DetailLines(const std::string& text)
{
    std::map<std::string, std::vector<std::string>> details;
    std::string address;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            continue;
        if (line.size() > 1 && line[0] == '\t' && line[1] != '\t') {
            details[address].push_back(line.substr(1));
        } else if (line[0] != '\t' && line.find(": ") > 3) {
            address = line.substr(0, line.find(' '));
            details[address];
        }
    }
    std::erase_if(details, [](const auto& entry) { return entry.second.empty(); });
    return details;
}

// Every fact the reader took from the detail lines, as key=value, by the function's record.
std::vector<std::pair<std::size_t, std::vector<std::string>>> FactsOf(const cfgsnap::DumpFile& dump)
{
    std::vector<std::pair<std::size_t, std::vector<std::string>>> all;
    for (const cfgsnap::SavedFunctionFacts& saved : dump.facts) {
        std::vector<std::string> facts;
        for (const cfgsnap::Fact& known : saved.facts.all())
            facts.push_back(known.key + "=" + known.value + " (" + known.source + ")");
        std::sort(facts.begin(), facts.end());
        all.emplace_back(saved.record, std::move(facts));
    }
    return all;
}

class Save : public ::testing::Test {
protected:
    // A driver of its own in the folder the program starts in, which it takes before the one
    // beside it: a run holds its driver file open without sharing, and the tests run at once.
    Save() { std::filesystem::copy_file(testsupport::BinDir() / "CFGSNAP.sys", m_home.path() / "CFGSNAP.sys"); }

    ChildOptions options(std::vector<std::string> arguments) const
    {
        ChildOptions child;
        child.arguments = {(testsupport::BinDir() / "slotweave").string()};
        child.arguments.insert(child.arguments.end(), arguments.begin(), arguments.end());
        child.environment = testsupport::FreshUserEnvironment(m_home.path());
        child.folder = m_home.path();
        return child;
    }

    testsupport::TempDir m_home;
};

// Sources of 64, 256 and 4096 bytes a function, with domains and with names lspci lacks.
class SaveOf : public Save, public ::testing::WithParamInterface<const char*> {};

TEST_P(SaveOf, TheSavedBusIsWhatLspciWritesAndReadsBackToTheSameBytes)
{
    const std::string source = Fixture(GetParam());
    const auto saved = RunChild(options({"--save", "-", source}));
    ASSERT_EQ(saved.exitStatus, 0) << saved.standardError;
    EXPECT_EQ(saved.standardError, "");
    const auto lspci = Lspci({"-F", source});
    ASSERT_EQ(lspci.exitStatus, 0) << lspci.standardError;
    EXPECT_EQ(saved.standardOutput, lspci.standardOutput);

    // Into a file, which lspci -F and Slotweave's reader both take back whole.
    const auto path = m_home.path() / "saved.txt";
    const auto toFile = RunChild(options({"--save", "saved.txt", source}));
    ASSERT_EQ(toFile.exitStatus, 0) << toFile.standardError;
    EXPECT_EQ(toFile.standardOutput, "");
    EXPECT_EQ(ReadFile(path), saved.standardOutput);
    const auto again = Lspci({"-F", path.string()});
    ASSERT_EQ(again.exitStatus, 0) << again.standardError;
    EXPECT_EQ(again.standardOutput, saved.standardOutput);
    ExpectSameBus(cfgsnap::ReadDumpFile(source.c_str()), cfgsnap::ReadDumpFile(path.c_str()));
}

INSTANTIATE_TEST_SUITE_P(Sources, SaveOf,
                         ::testing::Values("machine_kvm_x.txt", "machine_kvm_xxx.txt", "machine_kvm_xxxx.txt",
                                           "machine_kvm_domain_numeric.txt", "cfgsnap_extended.txt",
                                           "cfgsnap_header_only.txt"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name.resize(name.find('.'));
                             return name;
                         });

// The driver's bus, as the window's run reads it: every function's whole space asked of it.
TEST_F(Save, TheDriversBusIsSavedAsTheSavedBusItServes)
{
    const std::string source = Fixture("machine_kvm_xxxx.txt");
    ChildOptions child = options({"--save", "-"});
    child.environment.push_back("CFGSNAP_DUMP=" + source);
    const auto saved = RunChild(child);
    ASSERT_EQ(saved.exitStatus, 0) << saved.standardError;
    EXPECT_EQ(saved.standardOutput, Lspci({"-F", source}).standardOutput);
}

// This machine's bus: the functions lspci sees, each with as many bytes as lspci could read.
// Status bits of a live device may change between two reads, so only the lines without bytes
// and the number of byte lines are held to be equal.
TEST_F(Save, TheLiveBusIsSavedAsLspciWritesIt)
{
    const auto lspci = Lspci({});
    if (lspci.exitStatus != 0 || lspci.standardOutput.empty())
        GTEST_SKIP() << "lspci sees no PCI function here: " << lspci.standardError;
    ChildOptions child = options({"--save", "live.txt"});
    child.environment.push_back("SLOTWEAVE_ELEVATE=");
    const auto saved = RunChild(child);
    ASSERT_EQ(saved.exitStatus, 0) << saved.standardError;
    const auto shape = [](const std::string& text) {
        std::vector<std::string> lines;
        std::size_t byteLines = 0;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            const bool bytes = line.size() > 3 && line.find(": ") <= 3;
            // The detail lines are the system's facts, which lspci -xxxx does not write.
            if (!line.empty() && line.front() == '\t')
                continue;
            if (bytes) {
                ++byteLines;
                continue;
            }
            if (byteLines != 0)
                lines.push_back(std::to_string(byteLines) + " lines of bytes");
            byteLines = 0;
            lines.push_back(line);
        }
        return lines;
    };
    const std::string text = ReadFile(m_home.path() / "live.txt");
    EXPECT_EQ(shape(text), shape(lspci.standardOutput));
    // And lspci reads it back to the same bytes.
    std::string bytesOnly;
    std::istringstream written(text);
    for (std::string line; std::getline(written, line);) {
        if (line.empty() || line.front() != '\t')
            bytesOnly += line + '\n';
    }
    EXPECT_EQ(Lspci({"-F", (m_home.path() / "live.txt").string()}).standardOutput, bytesOnly);
    // Each detail line is one that lspci -vvk writes of the same function.
    const auto verbose = Lspci({"-vvk"});
    const auto details = DetailLines(text);
    const auto lspciDetails = DetailLines(verbose.standardOutput);
    std::size_t lines = 0;
    for (const auto& [address, saved] : details) {
        ASSERT_EQ(lspciDetails.count(address), 1u) << address;
        for (const std::string& line : saved) {
            const auto& known = lspciDetails.at(address);
            EXPECT_NE(std::find(known.begin(), known.end(), line), known.end()) << address << ": " << line;
            ++lines;
        }
    }
    // The kernel binds a driver to some function of any machine that runs this.
    const bool anyDriver = verbose.standardOutput.find("\tKernel driver in use: ") != std::string::npos;
    EXPECT_EQ(anyDriver, text.find("\tKernel driver in use: ") != std::string::npos);
    EXPECT_TRUE(!anyDriver || lines > 0);
}

// A saved bus that holds the system's facts is saved with them, in the lines its source had, and
// reads back to the same facts; lspci -F reads it back to the same bytes. Through the driver,
// which serves the saved bus's facts, as well.
TEST_F(Save, TheSystemsFactsAreSavedInTheLinesLspciWritesForThem)
{
    const std::string source = Fixture("machine_kvm_vvk_xxx.txt");
    const auto fromFile = RunChild(options({"--save", "saved.txt", source}));
    ASSERT_EQ(fromFile.exitStatus, 0) << fromFile.standardError;
    ChildOptions driver = options({"--save", "served.txt"});
    driver.environment.push_back("CFGSNAP_DUMP=" + source);
    const auto fromDriver = RunChild(driver);
    ASSERT_EQ(fromDriver.exitStatus, 0) << fromDriver.standardError;

    const std::string original = ReadFile(source);
    const std::vector<std::string> facts = {
        "Kernel driver in use:", "Kernel modules:", "IOMMU group:", "NUMA node:",
        "Physical Slot:",        "DeviceName:",     "Region ",      "Expansion ROM at "};
    auto expected = DetailLines(original);
    for (auto& [address, lines] : expected) {
        std::erase_if(lines, [&](const std::string& line) {
            return std::none_of(facts.begin(), facts.end(), [&](const std::string& label) {
                return line.rfind(label, 0) == 0 && (label.back() == ':' || line.find("[size=") != std::string::npos);
            });
        });
    }
    std::erase_if(expected, [](const auto& entry) { return entry.second.empty(); });
    ASSERT_FALSE(expected.empty());
    for (const char* name : {"saved.txt", "served.txt"}) {
        SCOPED_TRACE(name);
        const auto path = m_home.path() / name;
        const std::string text = ReadFile(path);
        EXPECT_EQ(DetailLines(text), expected);
        EXPECT_EQ(Lspci({"-F", path.string()}).standardOutput, Lspci({"-F", source}).standardOutput);
        const cfgsnap::DumpFile want = cfgsnap::ReadDumpFile(source.c_str());
        const cfgsnap::DumpFile got = cfgsnap::ReadDumpFile(path.string().c_str());
        ExpectSameBus(want, got);
        EXPECT_EQ(FactsOf(got), FactsOf(want));
    }
}

// `slotweave --report -` and `--save FILE -` read the saved bus from a pipe.
TEST_F(Save, ASavedBusComesInOnStandardInput)
{
    const std::string source = Fixture("machine_kvm_xxxx.txt");
    ChildOptions report = options({"--report", "-"});
    report.standardInput = ReadFile(source);
    const auto piped = RunChild(report);
    ASSERT_EQ(piped.exitStatus, 0) << piped.standardError;
    const auto named = RunChild(options({"--report", source}));
    ASSERT_EQ(named.exitStatus, 0) << named.standardError;
    EXPECT_EQ(piped.standardOutput, named.standardOutput);

    ChildOptions save = options({"--save", "-", "-"});
    save.standardInput = ReadFile(source);
    const auto saved = RunChild(save);
    ASSERT_EQ(saved.exitStatus, 0) << saved.standardError;
    EXPECT_EQ(saved.standardOutput, Lspci({"-F", source}).standardOutput);

    // What is not a saved bus is refused where it goes wrong, and nothing is written.
    save.standardInput = "00:00.0 Host bridge: Orvane\n00: 86 80\n";
    const auto refused = RunChild(save);
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.standardOutput, "");
    EXPECT_NE(refused.standardError.find("standard input, line 2: "), std::string::npos) << refused.standardError;
}

// A run that fails keeps the file that was there; a file that cannot be made fails the run.
TEST_F(Save, AFileIsReplacedOnlyByAWholeSavedBus)
{
    const auto path = m_home.path() / "saved.txt";
    {
        std::ofstream(path) << "earlier bus\n";
    }
    const auto failed = RunChild(options({"--save", "saved.txt", Fixture("cfgsnap_malformed.txt")}));
    EXPECT_EQ(failed.exitStatus, 1);
    EXPECT_NE(failed.standardError.find("cfgsnap_malformed.txt, line "), std::string::npos) << failed.standardError;
    EXPECT_EQ(ReadFile(path), "earlier bus\n");

    const auto unmade = RunChild(options({"--save", "no/such/folder.txt", Fixture("machine_kvm_x.txt")}));
    EXPECT_EQ(unmade.exitStatus, 1);
    EXPECT_NE(unmade.standardError.find("No such file or directory"), std::string::npos) << unmade.standardError;

    const auto usage = RunChild(options({"--save"}));
    EXPECT_EQ(usage.exitStatus, 2);
    EXPECT_EQ(usage.standardOutput, "");
}

// `slotweave --compare` exits as diff does, and its changes read as lines or as JSON.
TEST_F(Save, CompareExitsAsDiffDoes)
{
    const std::string whole = Fixture("machine_kvm_xxxx.txt");
    const auto same = RunChild(options({"--compare", whole, Fixture("machine_kvm_x.txt")}));
    EXPECT_EQ(same.exitStatus, 0) << same.standardError;
    EXPECT_EQ(same.standardOutput, "");

    // The other bus on standard input, with Bus Master cleared on one function.
    std::string changed = ReadFile(whole);
    const std::string line = "00:03.0 Ethernet controller: Red Hat, Inc. Virtio 1.0 network device (rev 01)\n00: "
                             "f4 1a 41 10 06";
    const std::size_t at = changed.find(line);
    ASSERT_NE(at, std::string::npos);
    changed[at + line.size() - 1] = '2';
    ChildOptions differ = options({"--compare", whole, "-"});
    differ.standardInput = changed;
    const auto differs = RunChild(differ);
    EXPECT_EQ(differs.exitStatus, 1) << differs.standardError;
    EXPECT_EQ(differs.standardOutput, "00:03.0 Control BusMaster+ -> BusMaster-\n");
    differ.arguments.push_back("--json");
    const auto json = RunChild(differ);
    EXPECT_EQ(json.exitStatus, 1) << json.standardError;
    EXPECT_NE(json.standardOutput.find("\"text\":\"Control BusMaster+ -> BusMaster-\""), std::string::npos)
        << json.standardOutput;

    const auto trouble = RunChild(options({"--compare", whole, Fixture("cfgsnap_malformed.txt")}));
    EXPECT_EQ(trouble.exitStatus, 2);
    EXPECT_EQ(trouble.standardOutput, "");
    EXPECT_NE(trouble.standardError.find("cfgsnap_malformed.txt, line "), std::string::npos) << trouble.standardError;
    const auto usage = RunChild(options({"--compare", whole}));
    EXPECT_EQ(usage.exitStatus, 2);
}

// This machine's bus against what was saved of it a moment before: the same functions, so at
// most status bits of a live device differ.
TEST_F(Save, TheLiveBusComparesWithItsSavedSelf)
{
    const auto lspci = Lspci({});
    if (lspci.exitStatus != 0 || lspci.standardOutput.empty())
        GTEST_SKIP() << "lspci sees no PCI function here: " << lspci.standardError;
    ChildOptions save = options({"--save", "live.txt"});
    save.environment.push_back("SLOTWEAVE_ELEVATE=");
    ASSERT_EQ(RunChild(save).exitStatus, 0);
    ChildOptions child = options({"--compare", "live.txt", "live"});
    child.environment.push_back("SLOTWEAVE_ELEVATE=");
    const auto run = RunChild(child);
    ASSERT_TRUE(run.exitStatus == 0 || run.exitStatus == 1) << run.standardError;
    EXPECT_EQ(run.standardOutput.find("Only in"), std::string::npos) << run.standardOutput;
    EXPECT_EQ(run.standardOutput.find("moved"), std::string::npos) << run.standardOutput;
}

// The system's detail lines sit between the address line and the bytes, where lspci -v puts
// them; the reader passes over them to the same bytes.
TEST(SavedFunction, DetailLinesLeaveTheBytesAsTheyAre)
{
    std::vector<std::uint8_t> bytes(64);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    decode::SavedFunction function;
    function.address = {1, 0x3a, 0x1f, 6};
    function.names = "Ethernet controller: Orvane Widget 3000 (rev 01)";
    function.details = {"Kernel driver in use: widget", "Kernel modules: widget"};
    function.bytes = bytes;
    std::string text;
    decode::AppendSavedFunction(text, function);
    EXPECT_EQ(text.substr(0, text.find('\n', text.find("modules"))),
              "0001:3a:1f.6 Ethernet controller: Orvane Widget 3000 (rev 01)\n"
              "\tKernel driver in use: widget\n"
              "\tKernel modules: widget");

    cfgsnap::DumpParser parser;
    ASSERT_TRUE(parser.feed(text)) << parser.refusal()->what;
    ASSERT_TRUE(parser.finish()) << parser.refusal()->what;
    std::vector<std::uint16_t> counts;
    const std::vector<cfgsnap::ScanRecord> records = parser.takeRecords(&counts);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].busNumber, 0x13au);
    EXPECT_EQ(counts, std::vector<std::uint16_t>{64});
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), records[0].configSpace));
}

} // namespace
