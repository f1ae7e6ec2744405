// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/start_folder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <set>

namespace {

namespace fs = std::filesystem;

struct FolderCase {
    const char* name;
    std::set<std::string> files;
    std::optional<std::string> expected;
};

// CTest lists each case by its name rather than by its bytes.
void PrintTo(const FolderCase& value, std::ostream* out)
{
    *out << value.name;
}

class StartInFolderOf : public ::testing::TestWithParam<FolderCase> {};

TEST_P(StartInFolderOf, EntersTheDriversFolderOnlyWhenTheCurrentOneLacksIt)
{
    const auto isFile = [&](const fs::path& path) { return GetParam().files.count(path.string()) != 0; };
    const std::optional<fs::path> folder = app::StartInFolder("/home/ana", "/usr/bin", "../libexec/slotweave", isFile);
    if (GetParam().expected)
        EXPECT_EQ(folder, fs::path(*GetParam().expected));
    else
        EXPECT_EQ(folder, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, StartInFolderOf,
    ::testing::Values(
        FolderCase{"Installed", {"/usr/libexec/slotweave/CFGSNAP.sys"}, "/usr/libexec/slotweave"},
        FolderCase{"BuildTree", {"/usr/bin/CFGSNAP.sys", "/usr/libexec/slotweave/CFGSNAP.sys"}, "/usr/bin"},
        FolderCase{
            "CurrentFolderHoldsADriver", {"/home/ana/CFGSNAP.sys", "/usr/libexec/slotweave/CFGSNAP.sys"}, std::nullopt},
        FolderCase{"NoDriverAnywhere", {}, std::nullopt},
        FolderCase{"OtherFilesDoNotCount", {"/usr/libexec/slotweave/cfgsnap.sys", "/usr/bin/slotweave"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartInFolder, NamesFromBeforeStayValid)
{
    EXPECT_EQ(app::Anchored("dump.txt", "/home/ana"), fs::path("/home/ana/dump.txt"));
    EXPECT_EQ(app::Anchored("../buses/a.txt", "/home/ana/x"), fs::path("/home/ana/buses/a.txt"));
    EXPECT_EQ(app::Anchored("/srv/dump.txt", "/home/ana"), fs::path("/srv/dump.txt"));
    EXPECT_EQ(app::Anchored("", "/home/ana"), fs::path());
}

} // namespace
