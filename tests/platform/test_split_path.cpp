// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/split_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SplitCase {
    const char* name;
    std::string path;
    std::string drive;
    std::string dir;
    std::string fname;
    std::string ext;
};

class SplitPath : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPath, GivesDriveDirectoryNameAndExtension)
{
    std::string drive = "x", dir = "x", fname = "x", ext = "x";
    win32::_splitpath(GetParam().path, &drive, &dir, &fname, &ext);
    EXPECT_EQ(drive, GetParam().drive);
    EXPECT_EQ(dir, GetParam().dir);
    EXPECT_EQ(fname, GetParam().fname);
    EXPECT_EQ(ext, GetParam().ext);
}

const std::string kLongFolder = "/" + std::string(300, 'd') + "/" + std::string(300, 'e') + "/";

INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPath,
    ::testing::Values(SplitCase{"WindowsPath", "C:\\drivers\\CFGSNAP.sys", "C:", "\\drivers\\", "CFGSNAP", ".sys"},
                      SplitCase{"BareName", "CFGSNAP.sys", "", "", "CFGSNAP", ".sys"},
                      SplitCase{"LinuxPath", "/usr/lib/slotweave/CFGSNAP.sys", "", "/usr/lib/slotweave/", "CFGSNAP",
                                ".sys"},
                      SplitCase{"DriveRelative", "c:drivers\\x", "c:", "drivers\\", "x", ""},
                      SplitCase{"DevicePrefix", "\\\\.\\C\\drivers\\x.sys", "", "\\\\.\\C\\drivers\\", "x", ".sys"},
                      SplitCase{"MixedSeparators", "/a\\b/c.d", "", "/a\\b/", "c", ".d"},
                      SplitCase{"DotInFolderOnly", "a.b/c", "", "a.b/", "c", ""},
                      SplitCase{"LastDotCounts", "archive.tar.gz", "", "", "archive.tar", ".gz"},
                      SplitCase{"LeadingDot", "/home/u/.profile", "", "/home/u/", "", ".profile"},
                      SplitCase{"DigitBeforeColon", "1:/x", "", "1:/", "x", ""},
                      SplitCase{"FolderOnly", "dir/", "", "dir/", "", ""},
                      SplitCase{"DriveOnly", "C:", "C:", "", "", ""}, SplitCase{"Empty", "", "", "", "", ""},
                      SplitCase{"LongerThanMaxPath", kLongFolder + std::string(400, 'f') + ".sys", "", kLongFolder,
                                std::string(400, 'f'), ".sys"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitPathOutputs, AnyOutputMayBeLeftOut)
{
    std::string dir;
    win32::_splitpath("C:\\drivers\\CFGSNAP.sys", nullptr, &dir, nullptr, nullptr);
    EXPECT_EQ(dir, "\\drivers\\");
}

} // namespace
