// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/mount_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using win32::mounts::FindMount;
using win32::mounts::ParseMountInfo;

constexpr const char* kTable = "21 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
                               "22 21 0:5 / /dev rw,nosuid shared:2 - devtmpfs udev rw,size=8g\n"
                               "23 22 0:24 / /dev/shm rw,nosuid,nodev shared:3 - tmpfs tmpfs rw\n"
                               "24 21 8:17 / /media/usb\\040stick rw,nosuid shared:4 master:9 - vfat /dev/sdb1 rw\n"
                               "not a mount line\n"
                               "25 21 0:51 / /home/u/remote rw - fuse.sshfs u@host: rw\n"
                               "30 21 8:3 / /mnt/over/a rw - ext4 /dev/sda3 rw\n"
                               "31 21 0:60 / /mnt/over rw - tmpfs none rw\n"
                               "32 21 8:4 / /mnt/stack rw - ext4 /dev/sda4 rw\n"
                               "33 32 0:61 / /mnt/stack rw - tmpfs none rw\n"
                               "34 21 0:62 /sub /mnt/bind rw - ext4 /dev/sda2 rw"; // last line without a line feed

TEST(ParseMountInfo, ReadsTheFieldsAndDecodesEscapes)
{
    const auto mounts = ParseMountInfo(kTable);
    ASSERT_EQ(mounts.size(), 10u) << "the malformed line is skipped";
    EXPECT_EQ(mounts[3].id, 24);
    EXPECT_EQ(mounts[3].parentId, 21);
    EXPECT_EQ(mounts[3].major, 8u);
    EXPECT_EQ(mounts[3].minor, 17u);
    EXPECT_EQ(mounts[3].mountPoint, "/media/usb stick");
    EXPECT_EQ(mounts[3].fsType, "vfat") << "optional fields before the separator are skipped";
    EXPECT_EQ(mounts[3].source, "/dev/sdb1");
    EXPECT_EQ(mounts[4].fsType, "fuse.sshfs");
    EXPECT_EQ(mounts[9].mountPoint, "/mnt/bind");
}

TEST(ParseMountInfo, SkipsTruncatedAndGarbledLines)
{
    EXPECT_TRUE(ParseMountInfo("21 1 8:2 / / rw shared:1 -\n"
                               "x 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                               "21 1 82 / / rw - ext4 /dev/sda2 rw\n"
                               "21 1 8:2 / relative rw - ext4 /dev/sda2 rw\n"
                               "\n")
                    .empty());
}

struct FindCase {
    const char* name;
    const char* path;
    int expectedId;
};

class FindMountTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindMountTest, WalksDownThroughTheMountsCrossed)
{
    const auto mounts = ParseMountInfo(kTable);
    const auto* mount = FindMount(mounts, GetParam().path);
    ASSERT_NE(mount, nullptr);
    EXPECT_EQ(mount->id, GetParam().expectedId);
}

INSTANTIATE_TEST_SUITE_P(Paths, FindMountTest,
                         ::testing::Values(FindCase{"Root", "/", 21}, FindCase{"OnRoot", "/opt/slotweave", 21},
                                           FindCase{"Nested", "/dev/shm/file", 23},
                                           FindCase{"MountPointItself", "/dev/shm", 23},
                                           FindCase{"SamePrefixOtherName", "/devices/x", 21},
                                           FindCase{"EscapedBlank", "/media/usb stick/CFGSNAP.sys", 24},
                                           FindCase{"HiddenByMountAbove", "/mnt/over/a/file", 31},
                                           FindCase{"StackedOnOnePoint", "/mnt/stack/file", 33}),
                         [](const auto& info) { return std::string(info.param.name); });

// A chroot whose root is no mount of its own sees only the mounts below it.
TEST(FindMountTest, WithoutARootMountOnlyTheMountsBelowItAreFound)
{
    EXPECT_EQ(FindMount(ParseMountInfo(""), "/x"), nullptr);
    const auto chroot = ParseMountInfo("22 21 0:5 / /dev rw - devtmpfs udev rw\n"
                                       "23 22 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
                                       "24 21 0:22 / /proc rw - proc proc rw\n");
    EXPECT_EQ(FindMount(chroot, "/x"), nullptr);
    EXPECT_EQ(FindMount(chroot, "/devices/x"), nullptr);
    ASSERT_NE(FindMount(chroot, "/dev/x"), nullptr);
    EXPECT_EQ(FindMount(chroot, "/dev/x")->id, 22);
    ASSERT_NE(FindMount(chroot, "/dev/shm/x"), nullptr);
    EXPECT_EQ(FindMount(chroot, "/dev/shm/x")->id, 23);
}

TEST(ParseMountInfo, KeepsTheMountRootAndTheFileSystemsOwnOptions)
{
    const auto mounts =
        ParseMountInfo("44 21 0:64 /sub/dir /srv/box rw - overlay overlay rw,lowerdir=/l,upperdir=/u\n");
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(mounts[0].root, "/sub/dir");
    EXPECT_EQ(win32::mounts::OptionValue(mounts[0].superOptions, "upperdir"), "/u");
    EXPECT_EQ(win32::mounts::OptionValue(mounts[0].superOptions, "lowerdir"), "/l");
    EXPECT_EQ(win32::mounts::OptionValue(mounts[0].superOptions, "workdir"), std::nullopt);
    EXPECT_EQ(win32::mounts::OptionValue("rw,dir=/x", "di"), std::nullopt);
}

} // namespace
