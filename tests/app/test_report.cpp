// SPDX-License-Identifier: GPL-2.0-or-later
// `slotweave --report` started as a user starts it: the whole saved bus through the real driver,
// as text and as JSON read back by a parser that is not ours and checked against the dump's own
// bytes, into a file that only a whole report replaces, and the exit statuses 0, 1 and 2.

#include "decode/capability_walk.h"
#include "platform/registry.h"
#include "registry/registry_access.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

extern "C" {
#include <pci/pci.h>
}

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <span>
#include <string>
#include <vector>

namespace {

using testsupport::ChildOptions;
using testsupport::RunChild;

std::string Fixture(const std::string& name)
{
    return std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/" + name;
}

struct DumpedFunction {
    std::string slot; // as lspci wrote it
    std::vector<std::uint8_t> bytes;
};

// Each function of a dump with every byte it lists, in order.
std::vector<DumpedFunction> ReadDumpBytes(const std::string& path)
{
    std::ifstream in(path);
    const std::regex address(R"(^((?:[0-9a-f]{4}:)?[0-9a-f]{2}:[0-9a-f]{2}\.[0-7]) )");
    const std::regex bytes(R"(^[0-9a-f]{2,3}:((?: [0-9a-f]{2})+)$)");
    std::vector<DumpedFunction> functions;
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        if (std::regex_search(line, match, address)) {
            functions.push_back({match[1], {}});
        } else if (!functions.empty() && std::regex_match(line, match, bytes)) {
            const std::string values = match[1];
            for (std::size_t i = 1; i + 2 <= values.size(); i += 3)
                functions.back().bytes.push_back(
                    static_cast<std::uint8_t>(std::stoul(values.substr(i, 2), nullptr, 16)));
        }
    }
    return functions;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Report : public ::testing::Test {
protected:
    // Each test runs its own copy of the driver: the driver file is opened without sharing, so
    // tests that ran the build's one side by side would refuse each other.
    Report() { std::filesystem::copy_file(testsupport::BinDir() / "CFGSNAP.sys", m_home.path() / "CFGSNAP.sys"); }

    ChildOptions options(std::vector<std::string> arguments) const
    {
        ChildOptions child;
        child.arguments = {(testsupport::BinDir() / "slotweave").string(), "--report"};
        child.arguments.insert(child.arguments.end(), arguments.begin(), arguments.end());
        child.environment = testsupport::FreshUserEnvironment(m_home.path());
        child.folder = m_home.path();
        return child;
    }

    testsupport::TempDir m_home;
};

TEST_F(Report, TextHasOneBlockPerFunctionInTheDumpsOrder)
{
    const std::string dump = Fixture("machine_kvm_xxxx.txt");
    const auto run = RunChild(options({dump}));
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError.find("slotweave:"), std::string::npos) << run.standardError;
    const std::vector<DumpedFunction> functions = ReadDumpBytes(dump);
    ASSERT_FALSE(functions.empty());
    std::size_t at = 0;
    for (const DumpedFunction& function : functions) {
        // Each block starts on a line of its own after the blank line that ends the one before.
        const std::string start = (at == 0 ? "" : "\n\n") + function.slot + " ";
        const std::size_t found = run.standardOutput.find(start, at);
        ASSERT_NE(found, std::string::npos) << function.slot << "\n" << run.standardOutput;
        at = found + 1;
    }
    EXPECT_EQ(run.standardOutput.substr(run.standardOutput.size() - 2), "\n\n");

    // Through the driver, as the window's run reads a saved bus, every byte of the report is the same.
    ChildOptions throughDriver = options({});
    throughDriver.environment.push_back("CFGSNAP_DUMP=" + dump);
    const auto driven = RunChild(throughDriver);
    ASSERT_EQ(driven.exitStatus, 0) << driven.standardError;
    EXPECT_NE(driven.standardError.find("CreateService SUCCESS"), std::string::npos) << driven.standardError;
    EXPECT_EQ(driven.standardOutput, run.standardOutput);
}

// A saved bus made by `lspci -vvk -xxx`: its driver lines and region sizes come back in the
// report, and nothing else of the system. (The driver serves the same facts: the cfgsnap tests
// ask it; a run through it here would contend for the built image with the other report tests.)
TEST_F(Report, ASavedBusGivesTheSystemFactsItsLinesHoldAndNoOthers)
{
    const std::string dump = Fixture("machine_kvm_vvk_xxx.txt");
    const auto run = RunChild(options({dump}));
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string file = ReadFile(dump);
    std::size_t drivers = 0;
    for (std::size_t at = file.find("\tKernel driver in use: "); at != std::string::npos;
         at = file.find("\tKernel driver in use: ", at + 1))
        ++drivers;
    ASSERT_GT(drivers, 0u);
    std::size_t reported = 0;
    for (std::size_t at = run.standardOutput.find("\tKernel driver in use: virtio-pci\n\n"); at != std::string::npos;
         at = run.standardOutput.find("\tKernel driver in use: virtio-pci\n\n", at + 1))
        ++reported;
    EXPECT_EQ(reported, drivers) << run.standardOutput;
    EXPECT_NE(run.standardOutput.find("\tRegion 0: Memory at 4000000000 Type 64-bit prefetchable- [size=512K]\n"),
              std::string::npos)
        << run.standardOutput;
    EXPECT_EQ(run.standardOutput.find("IOMMU group"), std::string::npos);

    const auto json = RunChild(options({"--json", dump}));
    ASSERT_EQ(json.exitStatus, 0) << json.standardError;
    const QJsonArray functions =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.standardOutput))["functions"].toArray();
    ASSERT_GE(functions.size(), 2);
    const QJsonObject bridge = functions[0].toObject()["system"].toObject();
    EXPECT_TRUE(bridge["Driver"].isNull());
    EXPECT_TRUE(bridge["regions"].toArray().isEmpty());
    const QJsonObject balloon = functions[1].toObject()["system"].toObject();
    EXPECT_EQ(balloon["Driver"].toString(), "virtio-pci");
    EXPECT_TRUE(balloon["IOMMUGroup"].isNull());
    ASSERT_EQ(balloon["regions"].toArray().size(), 1);
    EXPECT_EQ(balloon["regions"].toArray()[0].toObject()["size"].toInt(), 512 * 1024);
}

TEST_F(Report, JsonReadsBackWithEveryByteAndTheCapabilitiesOfTheBytes)
{
    for (const char* name :
         {"machine_kvm_xxxx.txt", "machine_kvm_xxx.txt", "cfgsnap_extended.txt", "cfgsnap_bus.txt"}) {
        SCOPED_TRACE(name);
        const std::string dump = Fixture(name);
        const auto run = RunChild(options({"--json", dump}));
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(run.standardOutput), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        EXPECT_EQ(document["format"].toString(), "slotweave-report");
        EXPECT_EQ(document["version"].toInt(), 2);
        const QJsonArray functions = document["functions"].toArray();
        // The report lists the functions in ascending order of their address, whatever the file's.
        std::vector<DumpedFunction> dumped = ReadDumpBytes(dump);
        const auto key = [](const DumpedFunction& f) { return f.slot.size() == 7 ? "0000:" + f.slot : f.slot; };
        std::stable_sort(dumped.begin(), dumped.end(),
                         [&](const DumpedFunction& a, const DumpedFunction& b) { return key(a) < key(b); });
        ASSERT_EQ(functions.size(), static_cast<qsizetype>(dumped.size()));
        for (qsizetype i = 0; i < functions.size(); ++i) {
            const QJsonObject function = functions[i].toObject();
            const DumpedFunction& expected = dumped[static_cast<std::size_t>(i)];
            SCOPED_TRACE(expected.slot);
            // lspci -D writes domain 0 too; lspci's default, which the report follows, leaves it
            // out unless some function of the bus is outside domain 0.
            const bool domains = std::any_of(dumped.begin(), dumped.end(), [](const DumpedFunction& f) {
                return f.slot.size() > 7 && f.slot.rfind("0000:", 0) != 0;
            });
            std::string slot = key(expected);
            if (!domains)
                slot = slot.substr(5);
            EXPECT_EQ(function["slot"].toString().toStdString(), slot);
            EXPECT_EQ(function["address"].toObject()["domain"].toInt(),
                      std::stoi(key(expected).substr(0, 4), nullptr, 16));
            const QJsonObject address = function["address"].toObject();
            EXPECT_EQ(address["bus"].toInt(),
                      std::stoi(expected.slot.substr(expected.slot.size() - 7, 2), nullptr, 16));
            EXPECT_EQ(address["function"].toInt(), expected.slot.back() - '0');
            const QByteArray bytes = QByteArray::fromHex(function["bytes"].toString().toLatin1());
            ASSERT_EQ(static_cast<std::size_t>(bytes.size()), expected.bytes.size());
            EXPECT_EQ(function["bytesRead"].toInt(), bytes.size());
            EXPECT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.end(),
                                   reinterpret_cast<const std::uint8_t*>(bytes.constData())));
            // The capability list is that of the bytes.
            std::array<std::uint8_t, decode::kConfigBytes> config{};
            std::copy_n(expected.bytes.begin(), std::min(expected.bytes.size(), config.size()), config.begin());
            const decode::CapabilityList list =
                decode::WalkCapabilities(config, std::min(expected.bytes.size(), config.size()));
            const QJsonArray caps = function["capabilities"].toArray();
            ASSERT_EQ(static_cast<std::size_t>(caps.size()), list.entries.size());
            for (std::size_t c = 0; c < list.entries.size(); ++c) {
                EXPECT_EQ(caps[static_cast<qsizetype>(c)]["id"].toInt(), list.entries[c].id);
                EXPECT_EQ(caps[static_cast<qsizetype>(c)]["offset"].toInt(), list.entries[c].offset);
            }
        }
    }
}

// This machine's bus, through the driver's life cycle: every function libpci sees, with as many
// bytes as this process may read of it.
TEST_F(Report, TheLiveBusThroughTheDriverHasEveryFunctionWithWhatThisUserMayRead)
{
    struct Live {
        std::string slot;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Live> live;
    pci_access* access = pci_alloc();
    pci_init(access);
    pci_scan_bus(access);
    for (pci_dev* dev = access->devices; dev != nullptr; dev = dev->next) {
        char slot[16];
        std::snprintf(slot, sizeof slot, "%04x:%02x:%02x.%d", dev->domain, dev->bus, dev->dev, dev->func);
        Live function{slot, {}};
        for (int size : {4096, 256, 64}) {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
            if (pci_read_block(dev, 0, bytes.data(), size)) {
                function.bytes = std::move(bytes);
                break;
            }
        }
        live.push_back(std::move(function));
    }
    pci_cleanup(access);
    if (live.empty())
        GTEST_SKIP() << "this machine shows no PCI function";
    std::sort(live.begin(), live.end(), [](const Live& a, const Live& b) { return a.slot < b.slot; });

    // Elevation is not asked for: the driver reads what this user may.
    ChildOptions child = options({"--json"});
    child.environment.push_back("SLOTWEAVE_ELEVATE=");
    const auto run = RunChild(child);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const QJsonArray functions =
        QJsonDocument::fromJson(QByteArray::fromStdString(run.standardOutput))["functions"].toArray();
    ASSERT_EQ(static_cast<std::size_t>(functions.size()), live.size());
    for (std::size_t i = 0; i < live.size(); ++i) {
        SCOPED_TRACE(live[i].slot);
        const QJsonObject function = functions[static_cast<qsizetype>(i)].toObject();
        EXPECT_EQ(function["bytesRead"].toInt(), static_cast<int>(live[i].bytes.size()));
        // The header only: a live device's status bits may change between two reads.
        const QByteArray bytes = QByteArray::fromHex(function["bytes"].toString().toLatin1());
        ASSERT_GE(bytes.size(), 16);
        EXPECT_TRUE(std::equal(live[i].bytes.begin(), live[i].bytes.begin() + 4,
                               reinterpret_cast<const std::uint8_t*>(bytes.constData())));
    }
}

TEST_F(Report, OutputFileIsReplacedOnlyByAWholeReport)
{
    // The program lies in a folder of its own with its driver, and runs in another that has none.
    const auto bin = m_home.path() / "bin";
    const auto out = m_home.path() / "out";
    std::filesystem::create_directory(bin);
    std::filesystem::create_directory(out);
    for (const char* name : {"slotweave", "slotweave-driver-host"}) {
        std::error_code error;
        std::filesystem::create_hard_link(testsupport::BinDir() / name, bin / name, error);
        if (error)
            std::filesystem::copy_file(testsupport::BinDir() / name, bin / name);
    }
    std::filesystem::copy_file(m_home.path() / "CFGSNAP.sys", bin / "CFGSNAP.sys");
    const auto path = out / "report.txt";
    {
        std::ofstream(path) << "earlier report\n";
    }
    const auto failed = RunChild(options({"-o", path.string(), Fixture("cfgsnap_malformed.txt")}));
    EXPECT_EQ(failed.exitStatus, 1);
    EXPECT_EQ(failed.standardOutput, "");
    // The service installation's diagnostic line goes to standard error, away from the report.
    EXPECT_NE(failed.standardError.find("slotweave: No PCI devices found"), std::string::npos) << failed.standardError;
    // The driver's reason names the file and the line.
    EXPECT_NE(failed.standardError.find("cfgsnap_malformed.txt, line "), std::string::npos) << failed.standardError;
    EXPECT_EQ(ReadFile(path), "earlier report\n");

    // A relative name is the current folder's, wherever the program goes to find its driver.
    ChildOptions child = options({"-o", "report.txt", Fixture("machine_kvm_xxx.txt")});
    child.arguments[0] = (bin / "slotweave").string();
    child.folder = out;
    const auto written = RunChild(child);
    ASSERT_EQ(written.exitStatus, 0) << written.standardError;
    EXPECT_EQ(written.standardOutput, "");
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.rfind("00:00.0 ", 0), 0u) << text;
    const auto same = RunChild(options({Fixture("machine_kvm_xxx.txt")}));
    EXPECT_EQ(same.standardOutput, text);
    // Nothing is left beside it.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(out))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

TEST_F(Report, AnOutputThatCannotBeMadeFailsBeforeTheDriverRuns)
{
    const auto run =
        RunChild(options({"-o", (m_home.path() / "no/such/folder.txt").string(), Fixture("machine_kvm_xxx.txt")}));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError.find("CreateService"), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find("No such file or directory"), std::string::npos) << run.standardError;
}

// A driver whose list never ends: the report holds a whole domain's functions, and the run
// says that it stopped, in the startup dialog's words, and fails.
TEST_F(Report, ADriverWhoseListNeverEndsIsStoppedAfterAWholeDomain)
{
    const auto image = m_home.path() / "test_endless.sys";
    std::filesystem::copy_file(testsupport::ImageFile("test_endless.sys"), image);
    {
        // The program's settings live where its environment says.
        testsupport::ScopedEnv config("XDG_CONFIG_HOME", (m_home.path() / "config").string());
        ASSERT_TRUE(registry::SetRegistryString(win32::HKEY_CURRENT_USER, "CfgSnap Driver", image.string()));
    }
    ChildOptions child = options({"--json"});
    child.limit = std::chrono::seconds(60);
    const auto run = RunChild(child);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardError.find("slotweave: Error scanning PCI bus"), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find("the scan was stopped after 65536"), std::string::npos) << run.standardError;
    // What was read went out all the same, as a whole document.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(run.standardOutput), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_EQ(document["functions"].toArray().size(), 65536);
}

TEST_F(Report, UsageErrorsExitTwo)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-o"}, std::vector<std::string>{"a.txt", "b.txt"}}) {
        const auto run = RunChild(options(arguments));
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_NE(run.standardError.find("\nUsage: slotweave "), std::string::npos) << run.standardError;
    }
}

} // namespace
