// SPDX-License-Identifier: GPL-2.0-or-later
// The live bus's facts: from a sysfs tree made for the test (a bound driver, an IOMMU group, a
// NUMA node, a slot, sized regions, the link attributes), and from this machine's own sysfs,
// set against what its files say.

#include "cfgsnap/live_facts.h"

#include "cfgsnap/cfgsnap_ioctl.h"

#include "platform/win32_errors.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A tree as the kernel shows 0000:03:00.0 under /sys/bus/pci.
fs::path MakeTree(const fs::path& root, bool full)
{
    const fs::path device = root / "devices" / "0000:03:00.0";
    fs::create_directories(device);
    Write(device / "config", std::string(64, '\0'));
    Write(device / "vendor", "0x1af4\n");
    Write(device / "device", "0x1041\n");
    Write(device / "class", "0x020000\n");
    // Region 0: 512K of 64-bit memory; region 2: 32 I/O ports; a 256K ROM.
    Write(device / "resource", "0x0000004000100000 0x000000400017ffff 0x0000000000140204\n"
                               "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
                               "0x000000000000c040 0x000000000000c05f 0x0000000000040101\n"
                               "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
                               "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
                               "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
                               "0x00000000feb80000 0x00000000febbffff 0x0000000000046200\n");
    if (!full)
        return device;
    fs::create_directories(root / "drivers" / "virtio-pci");
    fs::create_directory_symlink("../../drivers/virtio-pci", device / "driver");
    fs::create_directories(root / "kernel" / "iommu_groups" / "12");
    fs::create_directory_symlink("../../kernel/iommu_groups/12", device / "iommu_group");
    Write(device / "numa_node", "1\n");
    Write(device / "label", "Onboard LAN\n");
    Write(device / "modalias", "pci:v00001AF4d00001041sv00001AF4sd00001100bc02sc00i00\n");
    Write(root / "slots" / "3-1" / "address", "0000:03:00\n");
    Write(device / "current_link_speed", "2.5 GT/s PCIe\n");
    Write(device / "current_link_width", "1\n");
    Write(device / "max_link_speed", "8.0 GT/s PCIe\n");
    Write(device / "max_link_width", "4\n");
    Write(device / "power_state", "D0\n");
    Write(device / "enable", "1\n");
    Write(device / "sriov_numvfs", "0\n");
    Write(device / "sriov_totalvfs", "8\n");
    Write(device / "aer_dev_fatal", "Undefined 0\nDLP 0\nTOTAL_ERR_FATAL 0\n");
    return device;
}

constexpr std::uint32_t kBus = 3;
constexpr std::uint32_t kSlot = 0;

TEST(LiveFacts, AFullTreeGivesEveryFactWithItsSource)
{
    testsupport::TempDir folder;
    MakeTree(folder.path(), true);
    const cfgsnap::LiveFacts live = cfgsnap::ReadLiveFacts(kBus, kSlot, folder.path().string());
    ASSERT_EQ(live.error, 0u);
    struct Expected {
        std::string key, source, value;
    };
    for (const Expected& e : {
             Expected{"Driver", "libpci", "virtio-pci"},
             Expected{"IOMMUGroup", "libpci", "12"},
             Expected{"NUMANode", "libpci", "1"},
             Expected{"PhySlot", "libpci", "3-1"},
             Expected{"Label", "libpci", "Onboard LAN"},
             Expected{"ModuleAlias", "libpci", "pci:v00001AF4d00001041sv00001AF4sd00001100bc02sc00i00"},
             Expected{"Region0Size", "libpci", "524288"},
             Expected{"Region1Size", "libpci", "0"},
             Expected{"Region2Size", "libpci", "32"},
             Expected{"Region6Size", "libpci", "262144"},
             Expected{"Region0Flags", "libpci", "0x140204"},
             Expected{"Region2Flags", "libpci", "0x40101"},
             Expected{"LinkSpeed", "sysfs", "2.5 GT/s PCIe"},
             Expected{"LinkWidth", "sysfs", "1"},
             Expected{"MaxLinkSpeed", "sysfs", "8.0 GT/s PCIe"},
             Expected{"MaxLinkWidth", "sysfs", "4"},
             Expected{"PowerState", "sysfs", "D0"},
             Expected{"Enable", "sysfs", "1"},
             Expected{"SRIOVNumVFs", "sysfs", "0"},
             Expected{"SRIOVTotalVFs", "sysfs", "8"},
             Expected{"AERFatal", "sysfs", "Undefined 0, DLP 0, TOTAL_ERR_FATAL 0"},
         }) {
        SCOPED_TRACE(e.key);
        const cfgsnap::Fact* fact = live.facts.find(e.key);
        ASSERT_NE(fact, nullptr);
        EXPECT_EQ(fact->source, e.source);
        EXPECT_EQ(fact->value, e.value);
    }
    // No such attribute in the tree: not known, rather than a zero.
    EXPECT_EQ(live.facts.find("AERCorrectable"), nullptr);
}

TEST(LiveFacts, ATreeWithoutTheAttributesLeavesThemUnknown)
{
    testsupport::TempDir folder;
    MakeTree(folder.path(), false);
    const cfgsnap::LiveFacts live = cfgsnap::ReadLiveFacts(kBus, kSlot, folder.path().string());
    ASSERT_EQ(live.error, 0u);
    for (const char* key : {"Driver", "IOMMUGroup", "PhySlot", "Label", "Modules", "LinkSpeed", "PowerState"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(live.facts.find(key), nullptr);
    }
    EXPECT_EQ(live.facts.regionSize(0), 524288u);
}

TEST(LiveFacts, AFunctionThatSysfsDoesNotShowIsNotFound)
{
    testsupport::TempDir folder;
    MakeTree(folder.path(), true);
    EXPECT_EQ(cfgsnap::ReadLiveFacts(kBus, cfgsnap::MakeSlotNumber(1, 0), folder.path().string()).error,
              win32::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(cfgsnap::ReadLiveFacts(kBus, kSlot, (folder.path() / "nowhere").string()).error,
              win32::ERROR_FILE_NOT_FOUND);
}

std::string FirstLine(const fs::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// This machine's functions, each set against its sysfs folder: the driver is the basename of the
// driver link, the group that of iommu_group, the node numa_node's number, each region's size
// the span of its line in resource.
TEST(LiveFacts, ThisMachineAsItsSysfsHasIt)
{
    const fs::path devices = "/sys/bus/pci/devices";
    std::error_code error;
    if (!fs::is_directory(devices, error))
        GTEST_SKIP() << "this machine shows no PCI bus in sysfs";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(devices)) {
        const std::string name = entry.path().filename().string();
        unsigned domain = 0, bus = 0, device = 0, function = 0;
        ASSERT_EQ(std::sscanf(name.c_str(), "%x:%x:%x.%x", &domain, &bus, &device, &function), 4) << name;
        SCOPED_TRACE(name);
        const cfgsnap::LiveFacts live =
            cfgsnap::ReadLiveFacts(domain * 256 + bus, cfgsnap::MakeSlotNumber(device, function));
        ASSERT_EQ(live.error, 0u);
        ++seen;
        const fs::path folder = entry.path();
        const cfgsnap::Fact* driver = live.facts.find("Driver");
        if (fs::exists(folder / "driver")) {
            ASSERT_NE(driver, nullptr);
            EXPECT_EQ(driver->value, fs::read_symlink(folder / "driver").filename().string());
        } else {
            EXPECT_EQ(driver, nullptr);
        }
        const cfgsnap::Fact* group = live.facts.find("IOMMUGroup");
        if (fs::exists(folder / "iommu_group")) {
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->value, fs::read_symlink(folder / "iommu_group").filename().string());
        } else {
            EXPECT_EQ(group, nullptr);
        }
        if (fs::exists(folder / "numa_node")) {
            ASSERT_NE(live.facts.find("NUMANode"), nullptr);
            EXPECT_EQ(live.facts.find("NUMANode")->value, FirstLine(folder / "numa_node"));
        }
        std::ifstream resource(folder / "resource");
        for (unsigned region = 0; region < cfgsnap::kRegionCount; ++region) {
            unsigned long long start = 0, end = 0, flags = 0;
            std::string line;
            ASSERT_TRUE(std::getline(resource, line));
            ASSERT_EQ(std::sscanf(line.c_str(), "%llx %llx %llx", &start, &end, &flags), 3);
            const std::uint64_t size = end > start || (start != 0 && end == start) ? end - start + 1 : 0;
            EXPECT_EQ(live.facts.regionSize(region), size) << "region " << region;
        }
    }
    EXPECT_GT(seen, 0);
}

} // namespace
