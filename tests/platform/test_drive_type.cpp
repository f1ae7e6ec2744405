// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/drive_type.h"

#include "platform/drive_type_classify.h"
#include "platform/mount_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

using win32::UINT;
using namespace win32::drives;

constexpr const char* kMachine = "21 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                                 "22 21 0:21 / /proc rw - proc proc rw\n"
                                 "23 21 0:5 / /dev rw - devtmpfs udev rw\n"
                                 "24 23 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
                                 "25 21 8:17 / /media/usb\\040stick rw - vfat /dev/sdb1 rw\n"
                                 "26 21 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
                                 "27 21 8:33 / /media/dvd ro - udf /dev/sdc1 ro\n"
                                 "28 21 11:1 / /media/dvdram rw - ext2 /dev/sr1 rw\n"
                                 "29 21 0:50 / /mnt/share rw - cifs //server/share rw\n"
                                 "30 21 0:51 / /home/u/remote rw - fuse.sshfs u@host: rw\n"
                                 "31 21 0:52 / /mnt/nfs rw - nfs4 server:/export rw\n"
                                 "32 21 0:40 / /srv/btrfs rw - btrfs /dev/nvme0n1p3 rw\n"
                                 "33 21 0:41 / /var/lib/box rw - overlay overlay rw,lowerdir=/l\n"
                                 "34 21 8:49 / /mnt/gone rw - ext4 /dev/sdd1 rw\n"
                                 "35 21 1:0 / /mnt/ram rw - ext2 /dev/ram0 rw\n"
                                 "36 21 0:42 / /mnt/fuse rw - fuse.unknownfs something rw\n";

// A machine given as data: its mount table, the folders that exist, the current folder and
// what sysfs would answer.
class FakeSystem final : public DriveSystem {
public:
    std::string cwd = "/home/u";
    std::optional<std::string> table = std::string(kMachine);
    std::set<std::string> folders = {
        "/",          "/proc",           "/dev/shm",           "/media/usb stick", "/media/cdrom",
        "/media/dvd", "/media/dvdram",   "/mnt/share/drivers", "/home/u",          "/home/u/remote",
        "/mnt/nfs",   "/srv/btrfs/home", "/var/lib/box",       "/mnt/gone",        "/mnt/ram",
        "/mnt/fuse",  "/opt/slotweave",  "/home/u/sub"};
    std::set<std::string> unsearchable = {"/root/private"};
    std::map<std::pair<unsigned, unsigned>, BlockDisk> disks = {
        {{8, 2}, {"sda", false}}, {{8, 17}, {"sdb", true}},       {{8, 33}, {"sdc", false}}, {{11, 0}, {"sr0", true}},
        {{11, 1}, {"sr1", true}}, {{259, 3}, {"nvme0n1", false}}, {{1, 0}, {"ram0", false}}};
    std::map<std::string, DeviceNumber> nodes = {{"/dev/nvme0n1p3", {259, 3}}};
    // The device that holds each folder, as stat tells it; folders not listed have none.
    std::map<std::string, DeviceNumber> devices;
    // The file system type each folder reports (statfs), where it says one.
    std::map<std::string, std::string> fsTypes;

    PathLookup resolve(const std::string& path) const override
    {
        std::string full =
            std::filesystem::path(path.starts_with('/') ? path : cwd + "/" + path).lexically_normal().string();
        while (full.size() > 1 && full.back() == '/')
            full.pop_back();
        if (unsearchable.contains(full))
            return {PathLookup::Result::Undecidable, {}, std::nullopt, {}};
        if (!folders.contains(full))
            return {PathLookup::Result::Missing, {}, std::nullopt, {}};
        const auto device = devices.find(full);
        const auto type = fsTypes.find(full);
        return {PathLookup::Result::Found, full, device != devices.end() ? std::optional(device->second) : std::nullopt,
                type != fsTypes.end() ? type->second : std::string()};
    }
    std::optional<std::string> mountInfo() const override { return table; }
    std::optional<BlockDisk> diskOf(DeviceNumber device) const override
    {
        const auto it = disks.find({device.major, device.minor});
        return it == disks.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<DeviceNumber> deviceOfNode(const std::string& node) const override
    {
        const auto it = nodes.find(node);
        return it == nodes.end() ? std::nullopt : std::optional(it->second);
    }
};

struct DriveCase {
    const char* name;
    const char* root;
    UINT expected;
};

class DriveTypeOfPath : public ::testing::TestWithParam<DriveCase> {};

TEST_P(DriveTypeOfPath, ClassifiesTheMountThatHoldsIt)
{
    const FakeSystem system;
    EXPECT_EQ(DriveTypeOf(GetParam().root, system), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Roots, DriveTypeOfPath,
    ::testing::Values(
        DriveCase{"FixedDisk", "/opt/slotweave/", win32::DRIVE_FIXED},
        DriveCase{"FilesystemRoot", "/", win32::DRIVE_FIXED},
        DriveCase{"RemovableDisk", "/media/usb stick/", win32::DRIVE_REMOVABLE},
        DriveCase{"Iso9660", "/media/cdrom/", win32::DRIVE_CDROM}, DriveCase{"Udf", "/media/dvd/", win32::DRIVE_CDROM},
        DriveCase{"OtherFilesystemOnOpticalDisk", "/media/dvdram", win32::DRIVE_CDROM},
        DriveCase{"Cifs", "/mnt/share/drivers/", win32::DRIVE_REMOTE},
        DriveCase{"Sshfs", "/home/u/remote/", win32::DRIVE_REMOTE}, DriveCase{"Nfs", "/mnt/nfs", win32::DRIVE_REMOTE},
        DriveCase{"Tmpfs", "/dev/shm/", win32::DRIVE_RAMDISK},
        DriveCase{"RamDiskDevice", "/mnt/ram/", win32::DRIVE_RAMDISK},
        DriveCase{"BtrfsThroughItsSourceNode", "/srv/btrfs/home/", win32::DRIVE_FIXED},
        DriveCase{"Overlay", "/var/lib/box/", win32::DRIVE_FIXED}, DriveCase{"Proc", "/proc/", win32::DRIVE_UNKNOWN},
        DriveCase{"UnknownFuse", "/mnt/fuse/", win32::DRIVE_UNKNOWN},
        DriveCase{"DeviceUnknownToSysfs", "/mnt/gone/", win32::DRIVE_UNKNOWN},
        DriveCase{"CannotBeSearched", "/root/private/", win32::DRIVE_UNKNOWN},
        DriveCase{"DoesNotExist", "/opt/nothing/", win32::DRIVE_NO_ROOT_DIR},
        DriveCase{"DriveLetter", "C:", win32::DRIVE_NO_ROOT_DIR},
        DriveCase{"DriveLetterAndFolder", "c:drivers\\", win32::DRIVE_NO_ROOT_DIR},
        DriveCase{"DriveLetterRoot", "C:\\", win32::DRIVE_NO_ROOT_DIR},
        DriveCase{"DevicePrefixFolder", "\\\\.\\C\\drivers\\", win32::DRIVE_NO_ROOT_DIR},
        DriveCase{"UncFolder", "\\\\server\\share\\", win32::DRIVE_NO_ROOT_DIR},
        DriveCase{"EmptyIsCurrentFolder", "", win32::DRIVE_FIXED}, DriveCase{"Relative", "sub/", win32::DRIVE_FIXED},
        DriveCase{"RelativeIntoRemote", "remote/", win32::DRIVE_REMOTE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DriveTypeOfPath, UnreadableOrRootlessMountTableIsUndecidable)
{
    FakeSystem system;
    system.table.reset();
    EXPECT_EQ(DriveTypeOf("/opt/slotweave/", system), win32::DRIVE_UNKNOWN);
    system.table = "25 21 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n";
    EXPECT_EQ(DriveTypeOf("/opt/slotweave/", system), win32::DRIVE_UNKNOWN);
}

TEST(DriveTypeOfPath, CurrentFolderDecidesForAnEmptyPath)
{
    FakeSystem system;
    system.cwd = "/media/usb stick";
    EXPECT_EQ(DriveTypeOf("", system), win32::DRIVE_REMOVABLE);
    system.cwd = "/dev/shm";
    EXPECT_EQ(DriveTypeOf("", system), win32::DRIVE_RAMDISK);
}

// Stacked, encrypted and shared file systems over the machine above: each mount table is given
// as text, the lines added to those of kMachine.
struct StackCase {
    const char* name;
    const char* lines;
    const char* root;
    UINT expected;
};

class StackedAndShared : public ::testing::TestWithParam<StackCase> {};

TEST_P(StackedAndShared, AreClassedByWhatTheySitOnOrAsRemote)
{
    FakeSystem system;
    system.table = std::string(kMachine) + GetParam().lines;
    system.folders.insert(GetParam().root);
    EXPECT_EQ(DriveTypeOf(GetParam().root, system), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, StackedAndShared,
    ::testing::Values(
        StackCase{"EcryptfsHome",
                  "40 21 0:60 / /home/u/Private rw - ecryptfs /home/.ecryptfs/u/.Private rw,ecryptfs_sig=1\n",
                  "/home/u/Private", win32::DRIVE_FIXED},
        StackCase{"EcryptfsOnAStick", "40 21 0:60 / /home/u/Stick rw - ecryptfs /media/usb\\040stick/.Private rw\n",
                  "/home/u/Stick", win32::DRIVE_REMOVABLE},
        StackCase{"Gocryptfs", "41 21 0:61 / /home/u/Plain rw - fuse.gocryptfs /home/u/.cipher rw,user_id=1000\n",
                  "/home/u/Plain", win32::DRIVE_FIXED},
        StackCase{"GocryptfsOnNfs", "41 21 0:61 / /home/u/Plain rw - fuse.gocryptfs /mnt/nfs/.cipher rw\n",
                  "/home/u/Plain", win32::DRIVE_REMOTE},
        StackCase{"CryfsNamesItsFolderAfterAnAt", "42 21 0:62 / /home/u/Vault rw - fuse.cryfs cryfs@/dev/shm/v rw\n",
                  "/home/u/Vault", win32::DRIVE_RAMDISK},
        // encfs names no folder: the folder under it usually lies where its mount point does.
        StackCase{"EncfsByWhereItIsMounted", "43 25 0:63 / /media/usb\\040stick/plain rw - fuse.encfs encfs rw\n",
                  "/media/usb stick/plain", win32::DRIVE_REMOVABLE},
        StackCase{
            "OverlayByItsUpperFolder",
            "44 21 0:64 / /srv/box rw - overlay overlay rw,lowerdir=/opt/l,upperdir=/dev/shm/u,workdir=/dev/shm/w\n",
            "/srv/box", win32::DRIVE_RAMDISK},
        StackCase{"OverlayWithLowerFoldersOnly",
                  "44 21 0:64 / /srv/box ro - overlay overlay ro,lowerdir=/media/cdrom:/opt\n", "/srv/box",
                  win32::DRIVE_CDROM},
        StackCase{"StackedOnStacked",
                  "40 21 0:60 / /home/u/Private rw - ecryptfs /home/.ecryptfs/u/.Private rw\n"
                  "45 40 0:65 / /home/u/Private/in rw - fuse.bindfs /home/u/Private/x rw\n",
                  "/home/u/Private/in", win32::DRIVE_FIXED},
        StackCase{"StackedInALoop",
                  "46 21 0:66 / /loop/a rw - fuse.bindfs /loop/b/x rw\n"
                  "47 21 0:67 / /loop/b rw - fuse.bindfs /loop/a/x rw\n",
                  "/loop/a", win32::DRIVE_UNKNOWN},
        StackCase{"Virtiofs", "48 21 0:68 / /mnt/host rw - virtiofs hostshare rw\n", "/mnt/host", win32::DRIVE_REMOTE},
        StackCase{"Vboxsf", "48 21 0:68 / /media/sf_box rw - vboxsf box rw\n", "/media/sf_box", win32::DRIVE_REMOTE},
        StackCase{"NinePShare", "48 21 0:68 / /mnt/wsl rw - 9p drvfs rw,trans=virtio\n", "/mnt/wsl",
                  win32::DRIVE_REMOTE},
        StackCase{"VmwareShare", "48 21 0:68 / /mnt/hgfs rw - fuse.vmhgfs-fuse vmhgfs-fuse rw\n", "/mnt/hgfs",
                  win32::DRIVE_REMOTE},
        StackCase{"Rclone", "48 21 0:68 / /mnt/cloud rw - fuse.rclone remote: rw\n", "/mnt/cloud", win32::DRIVE_REMOTE},
        StackCase{"S3fs", "48 21 0:68 / /mnt/bucket rw - fuse.s3fs s3fs rw\n", "/mnt/bucket", win32::DRIVE_REMOTE},
        StackCase{"FuseOnABlockDevice", "48 21 8:17 / /mnt/ntfs rw - fuseblk /dev/sdb1 rw\n", "/mnt/ntfs",
                  win32::DRIVE_REMOVABLE}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain chroot as package builders make it: its root is a folder of the host, no mount of its
// own, so the table lists only what was mounted below it.
constexpr const char* kChroot = "300 28 0:22 / /proc rw,relatime - proc proc rw\n"
                                "301 28 0:23 / /sys rw,relatime - sysfs sysfs rw\n"
                                "302 28 0:5 / /dev rw,nosuid - devtmpfs udev rw,size=8g\n"
                                "303 28 0:24 / /run/shm rw - tmpfs tmpfs rw\n";

struct ChrootCase {
    const char* name;
    const char* root;
    std::optional<DeviceNumber> device;
    UINT expected;
    const char* fsType = ""; // what the folder reports of its file system, if anything
};

class InAChroot : public ::testing::TestWithParam<ChrootCase> {};

TEST_P(InAChroot, PathsAreFoundOnTheMountThisProcessSeesOrByTheirDevice)
{
    FakeSystem system;
    system.table = kChroot;
    system.disks.emplace(std::pair(254u, 1u), BlockDisk{"vda", false});
    system.folders.insert({GetParam().root, "/build"});
    if (GetParam().device)
        system.devices[GetParam().root] = *GetParam().device;
    if (*GetParam().fsType != '\0')
        system.fsTypes[GetParam().root] = GetParam().fsType;
    EXPECT_EQ(DriveTypeOf(GetParam().root, system), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, InAChroot,
    ::testing::Values(
        ChrootCase{"RootOnTheHostsDisk", "/", DeviceNumber{254, 1}, win32::DRIVE_FIXED},
        ChrootCase{"FolderOnTheHostsDisk", "/build/src", DeviceNumber{254, 1}, win32::DRIVE_FIXED},
        ChrootCase{"HostsRemovableDisk", "/build/stick", DeviceNumber{8, 17}, win32::DRIVE_REMOVABLE},
        ChrootCase{"MountedBelowTheRoot", "/dev/x", DeviceNumber{0, 5}, win32::DRIVE_RAMDISK},
        ChrootCase{"Proc", "/proc/1", DeviceNumber{0, 22}, win32::DRIVE_UNKNOWN},
        // A bind of the tmpfs listed at /run/shm, reached where the table does not say.
        ChrootCase{"DeviceTheTableListsElsewhere", "/build/shm", DeviceNumber{0, 24}, win32::DRIVE_RAMDISK},
        ChrootCase{"AnonymousDeviceNotListed", "/build/anon", DeviceNumber{0, 77}, win32::DRIVE_UNKNOWN},
        ChrootCase{"DeviceUnknownToSysfs", "/build/gone", DeviceNumber{8, 49}, win32::DRIVE_UNKNOWN},
        ChrootCase{"NoDeviceKnown", "/build/nothing", std::nullopt, win32::DRIVE_UNKNOWN},
        // Devices without a disk: the file system the folder reports decides.
        ChrootCase{"OnTheHostsBtrfs", "/build/btrfs", DeviceNumber{0, 40}, win32::DRIVE_FIXED, "btrfs"},
        ChrootCase{"OnTheHostsTmpfs", "/build/tmp", DeviceNumber{0, 41}, win32::DRIVE_RAMDISK, "tmpfs"},
        ChrootCase{"OnTheHostsNfs", "/build/nfs", DeviceNumber{0, 42}, win32::DRIVE_REMOTE, "nfs"},
        ChrootCase{"ABlockDeviceIsNotOverruled", "/build/disk", DeviceNumber{254, 1}, win32::DRIVE_FIXED, "tmpfs"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileSystemClassOf, NamesEveryKindAndLeavesTheRestToTheDevice)
{
    using enum FileSystemClass;
    const std::pair<const char*, FileSystemClass> cases[] = {{"udf", Optical},
                                                             {"nfs4", Remote},
                                                             {"fuse.sshfs", Remote},
                                                             {"virtiofs", Remote},
                                                             {"devtmpfs", RamDisk},
                                                             {"ecryptfs", Stacked},
                                                             {"overlay", Stacked},
                                                             {"fuse.gocryptfs", Stacked},
                                                             {"zfs", LocalWithoutDevice},
                                                             {"ext4", ByDevice},
                                                             {"fuseblk", ByDevice},
                                                             {"fuse.unknownfs", ByDevice},
                                                             {"", ByDevice}};
    for (const auto& [type, kind] : cases)
        EXPECT_EQ(FileSystemClassOf(type), kind) << type;
}

// The live machine: these hold on any Linux system.
TEST(GetDriveTypeA, AnswersForTheRealMachine)
{
    EXPECT_EQ(win32::GetDriveTypeA("C:"), win32::DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(win32::GetDriveTypeA("/no/such/folder/here/"), win32::DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(win32::GetDriveTypeA(std::string(5000, 'a').c_str()), win32::DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(win32::GetDriveTypeA("/proc/"), win32::DRIVE_UNKNOWN);
    const UINT here = win32::GetDriveTypeA(std::filesystem::current_path().c_str());
    EXPECT_EQ(win32::GetDriveTypeA(""), here);
    EXPECT_EQ(win32::GetDriveTypeA(nullptr), here);
}

TEST(GetDriveTypeA, TmpfsIsARamDisk)
{
    const auto table = win32::mounts::ParseMountInfo(win32::mounts::ReadMountInfo().value_or(""));
    const auto* shm = win32::mounts::FindMount(table, "/dev/shm");
    if (shm == nullptr || shm->fsType != "tmpfs")
        GTEST_SKIP() << "/dev/shm is no tmpfs here";
    EXPECT_EQ(win32::GetDriveTypeA("/dev/shm/"), win32::DRIVE_RAMDISK);
}

} // namespace
