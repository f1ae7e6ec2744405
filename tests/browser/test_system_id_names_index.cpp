// SPDX-License-Identifier: GPL-2.0-or-later
// The program's own index of the PCI ID list against libpci's reading of the same file: the same
// names for every vendor and device, and the same lists refused.

#include "browser/function_facts.h"
#include "browser/system_id_names.h"
#include "browser/system_id_names_index.h"

#include "tests/browser/test_device_fields_records.h"
#include "tests/browser/test_ids_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using browser::SystemIdIndex;
using browser::SystemIdNames;

std::optional<std::string> owned(const std::optional<std::string_view>& name)
{
    return name ? std::optional<std::string>(std::string(*name)) : std::nullopt;
}

// Every vendor identifier, and every device identifier under each `step`th vendor the list names,
// give what libpci gives; the number of vendors named.
int expectSameNames(const std::string& path, int step = 1)
{
    const auto libpci = SystemIdNames::Open(path);
    const std::optional<SystemIdIndex> index = SystemIdIndex::Read(path);
    EXPECT_NE(libpci, nullptr);
    EXPECT_TRUE(index.has_value());
    if (libpci == nullptr || !index)
        return 0;
    int named = 0;
    for (unsigned vendor = 0; vendor <= 0xFFFF; ++vendor) {
        const auto id = static_cast<std::uint16_t>(vendor);
        const std::optional<std::string> expected = libpci->vendor(id);
        EXPECT_EQ(owned(index->vendor(id)), expected) << std::hex << vendor;
        if (!expected || named++ % step != 0)
            continue;
        for (unsigned device = 0; device <= 0xFFFF; ++device) {
            const auto deviceId = static_cast<std::uint16_t>(device);
            const std::optional<std::string> name = libpci->device(id, deviceId);
            if (owned(index->device(id, deviceId)) != name) {
                ADD_FAILURE() << std::hex << vendor << ":" << device << " is " << name.value_or("(none)");
                return named;
            }
        }
    }
    return named;
}

TEST(SystemIdIndex, NamesWhatLibpciNamesInTheTestsList)
{
    testsupport::TempDir folder;
    const std::string path = browser_test::writeIdsFile(folder);
    EXPECT_EQ(expectSameNames(path), 2);
    const std::optional<SystemIdIndex> index = SystemIdIndex::Read(path);
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(index->device(0x1AF4, 0x1041), "Test network device");
    EXPECT_FALSE(index->device(0x8086, 0x1045)); // another vendor's device
}

// The list Debian installs, when this machine has it.
TEST(SystemIdIndex, NamesWhatLibpciNamesInTheSystemsList)
{
    const std::optional<std::string> path = "/usr/share/misc/pci.ids";
    if (!std::filesystem::exists(*path))
        GTEST_SKIP() << "no system PCI ID list";
    // Every vendor, and the devices of one vendor in 64, so that the test takes a second.
    EXPECT_GT(expectSameNames(*path, 64), 1000);
}

TEST(SystemIdIndex, RefusesTheListsLibpciRefuses)
{
    struct Case {
        const char* text;
        bool wellFormed;
    };
    const Case cases[] = {
        {"1af4  Red Hat\n\tzz45  Bad device\n", false},
        {"1af4  Red Hat\n1af4  Red Hat again\n", false},
        {"1af4  Red Hat\n\t1045  Balloon\n\t1045  Balloon again\n", false},
        {"\t1045  Device without vendor\n", false},
        {"1af4\n", false},                                // no name
        {"1af4  Red Hat\n\t\t\t1045  Too deep\n", false}, // no fourth level
        {"1af4  Red Hat\n\t\t1af4 1100  Board\n", false}, // a subsystem without its device
        {"C 0z  Bad class\n", false},
        {"S 1af4\n", false}, // a generic block of no vendor listed
        {"1af4  Red Hat\nS 1af4\n\t1100  Generic\n", true},
        {"X Unknown block\n\tanything at all\n\t\teven this\n", true},
        {"# comment\n\n   \n1af4  Red Hat \r\n\t1045  Balloon\t\n", true},
        {"C 02  Network\n\t00  Ethernet\n\t\t01  Something\n", true},
        {"", true},
    };
    for (const Case& c : cases) {
        testsupport::TempDir folder;
        const std::string path = browser_test::writeIdsFile(folder, c.text);
        const bool libpciReads = SystemIdNames::Open(path) != nullptr;
        EXPECT_EQ(libpciReads, c.wellFormed) << c.text;
        EXPECT_EQ(SystemIdIndex::Read(path).has_value(), c.wellFormed) << c.text;
        if (c.wellFormed)
            expectSameNames(path);
    }
}

// Find matches the same names whichever reading of the list gathers them.
TEST(SystemIdIndex, FindGathersTheSameNamesAsThroughLibpci)
{
    testsupport::TempDir folder;
    const std::string path = browser_test::writeIdsFile(folder);
    const auto libpci = SystemIdNames::Open(path);
    const std::optional<SystemIdIndex> index = SystemIdIndex::Read(path);
    ASSERT_NE(libpci, nullptr);
    ASSERT_TRUE(index.has_value());
    for (const auto& [vendor, device] :
         {std::pair{0x1AF4, 0x1045}, std::pair{0x8086, 0x1229}, std::pair{0x8086, 0x9999}, std::pair{0x1234, 0x0001}}) {
        const cfgsnap::ScanRecord record =
            browser_test::makeRecord(static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(device));
        browser::NamesById throughLibpci;
        browser::NamesById throughIndex;
        const std::string expected = browser::FactsOf(record, libpci.get(), throughLibpci).names;
        EXPECT_EQ(browser::FactsOf(record, nullptr, throughIndex, &*index).names, expected) << std::hex << vendor;
    }
    browser::NamesById known;
    EXPECT_NE(
        browser::FactsOf(browser_test::makeRecord(0x1AF4, 0x1045), nullptr, known, &*index).names.find("test balloon"),
        std::string::npos);
}

TEST(SystemIdIndex, SharedIndexFollowsTheChosenList)
{
    testsupport::TempDir folder;
    browser::UseSystemIdList(browser_test::writeIdsFile(folder));
    const SystemIdIndex* index = browser::SharedSystemIdIndex();
    ASSERT_NE(index, nullptr); // a short list is read at once
    EXPECT_EQ(index->vendor(0x8086), "Test Intel");
    browser::UseSystemIdList(browser_test::writeIdsFile(folder, "8086  Another Intel\n"));
    index = browser::SharedSystemIdIndex();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->vendor(0x8086), "Another Intel");
    browser::UseSystemIdList("");
    EXPECT_EQ(browser::SharedSystemIdIndex(), nullptr);
    EXPECT_TRUE(browser::SystemIdIndexFailed());
}

} // namespace
