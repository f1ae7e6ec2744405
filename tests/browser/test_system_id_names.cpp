// SPDX-License-Identifier: GPL-2.0-or-later
// Today's names through libpci's lookup, over a list file of the test's own: each kind of
// name, identifiers the list lacks, and lists that are missing or malformed.

#include "browser/system_id_names.h"

#include "tests/browser/test_ids_file.h"

#include <gtest/gtest.h>

namespace {

using browser::SystemIdNames;

TEST(SystemIdNames, NamesEachKindFromTheList)
{
    testsupport::TempDir folder;
    const auto names = SystemIdNames::Open(browser_test::writeIdsFile(folder));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->vendor(0x1AF4), "Test Red Hat");
    EXPECT_EQ(names->device(0x1AF4, 0x1045), "Test balloon");
    EXPECT_EQ(names->subsystem(0x1AF4, 0x1041, 0x1AF4, 0x1100), "Test QEMU board");
    EXPECT_EQ(names->baseClass(0x02), "Test network");
    EXPECT_EQ(names->baseClass(0xFF), "Test unassigned");
    EXPECT_EQ(names->subClass(0x02, 0x00), "Test Ethernet");
    EXPECT_EQ(names->programmingInterface(0x01, 0x01, 0x80), "Test ISA mode, bus mastering");
}

TEST(SystemIdNames, AnswersNothingForWhatTheListLacks)
{
    testsupport::TempDir folder;
    const auto names = SystemIdNames::Open(browser_test::writeIdsFile(folder));
    ASSERT_NE(names, nullptr);
    EXPECT_FALSE(names->vendor(0x1234));
    EXPECT_FALSE(names->device(0x1AF4, 0x9999));
    EXPECT_FALSE(names->device(0x1234, 0x1045));
    EXPECT_FALSE(names->subsystem(0x1AF4, 0x1045, 0x1AF4, 0x2222));
    // A sub-class the list does not know is not named after its base class.
    EXPECT_FALSE(names->subClass(0x02, 0x80));
    EXPECT_FALSE(names->baseClass(0x0C));
    EXPECT_FALSE(names->subClass(0x0C, 0x03));
    EXPECT_FALSE(names->programmingInterface(0x02, 0x00, 0x01));
}

TEST(SystemIdNames, MissingOrMalformedListsGiveNoNamesAndEndNothing)
{
    testsupport::TempDir folder;
    EXPECT_EQ(SystemIdNames::Open((folder / "absent.ids").string()), nullptr);
    // libpci treats these as fatal errors of the whole process; here they only mean no list.
    const char* malformed[] = {
        "1af4  Red Hat\n\tzz45  Bad device\n",
        "1af4  Red Hat\n1af4  Red Hat again\n",
        "\t1045  Device without vendor\n",
    };
    for (const char* text : malformed) {
        testsupport::TempDir listFolder;
        EXPECT_EQ(SystemIdNames::Open(browser_test::writeIdsFile(listFolder, text)), nullptr) << text;
    }
    // A good list still loads afterwards.
    testsupport::TempDir good;
    const auto names = SystemIdNames::Open(browser_test::writeIdsFile(good));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->vendor(0x8086), "Test Intel");
}

TEST(SystemIdNames, SharedListFollowsTheChosenFile)
{
    testsupport::TempDir folder;
    browser::UseSystemIdList(browser_test::writeIdsFile(folder));
    ASSERT_NE(browser::SharedSystemIdNames(), nullptr);
    EXPECT_EQ(browser::SharedSystemIdNames()->vendor(0x1AF4), "Test Red Hat");
    browser::UseSystemIdList("");
    EXPECT_EQ(browser::SharedSystemIdNames(), nullptr);
}

} // namespace
