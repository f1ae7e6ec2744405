// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/drive_type_classify.h"

#include "platform/drive_type.h"

#include <algorithm>
#include <array>

namespace win32::drives {

namespace {

struct FileSystemRow {
    std::string_view type;
    FileSystemClass kind;
};

using enum FileSystemClass;

// Types that name no block device, or whose device does not decide. FUSE types carry their
// subtype ("fuse.sshfs"); fuseblk (ntfs-3g, exfat-fuse) has a device and needs no row.
constexpr std::array kFileSystems = std::to_array<FileSystemRow>({
    {"iso9660", Optical},
    {"udf", Optical},

    {"nfs", Remote},
    {"nfs4", Remote},
    {"cifs", Remote},
    {"smb3", Remote},
    {"smbfs", Remote},
    {"ncpfs", Remote},
    {"9p", Remote},
    {"afs", Remote},
    {"ceph", Remote},
    {"coda", Remote},
    {"lustre", Remote},
    {"glusterfs", Remote},
    {"beegfs", Remote},
    {"gpfs", Remote},
    {"orangefs", Remote},
    {"davfs", Remote},
    {"sshfs", Remote},
    {"virtiofs", Remote},
    {"vboxsf", Remote},
    {"vmhgfs", Remote},
    {"prl_fs", Remote},
    {"fuse.sshfs", Remote},
    {"fuse.rclone", Remote},
    {"fuse.s3fs", Remote},
    {"fuse.goofys", Remote},
    {"fuse.gcsfuse", Remote},
    {"fuse.curlftpfs", Remote},
    {"fuse.davfs", Remote},
    {"fuse.davfs2", Remote},
    {"fuse.smbnetfs", Remote},
    {"fuse.gvfsd-fuse", Remote},
    {"fuse.glusterfs", Remote},
    {"fuse.cephfs", Remote},
    {"fuse.ceph-fuse", Remote},
    {"fuse.juicefs", Remote},
    {"fuse.lizardfs", Remote},
    {"fuse.mfs", Remote},
    {"fuse.seaweedfs", Remote},
    {"fuse.vmhgfs-fuse", Remote},

    {"tmpfs", RamDisk},
    {"ramfs", RamDisk},
    {"devtmpfs", RamDisk},

    {"ecryptfs", Stacked},
    {"overlay", Stacked},
    {"aufs", Stacked},
    {"shiftfs", Stacked},
    {"fuse.gocryptfs", Stacked},
    {"fuse.encfs", Stacked},
    {"fuse.cryfs", Stacked},
    {"fuse.securefs", Stacked},
    {"fuse.bindfs", Stacked},
    {"fuse.mergerfs", Stacked},
    {"fuse.unionfs", Stacked},
    {"fuse.unionfs-fuse", Stacked},
    {"fuse.fuse-overlayfs", Stacked},

    {"zfs", LocalWithoutDevice},
    {"btrfs", LocalWithoutDevice},
    {"bcachefs", LocalWithoutDevice},
});

// Stacked mounts on stacked mounts are followed this far; a table that loops stops here.
constexpr int kMaxStacking = 8;

bool IsDriveLetterPath(std::string_view path)
{
    return path.size() >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':';
}

UINT ClassifyDisk(const BlockDisk& disk)
{
    const std::string_view name = disk.name;
    if (name.starts_with("sr"))
        return DRIVE_CDROM;
    if (name.starts_with("ram") || name.starts_with("zram"))
        return DRIVE_RAMDISK;
    return disk.removable ? DRIVE_REMOVABLE : DRIVE_FIXED;
}

UINT ClassifyDevice(DeviceNumber device, const DriveSystem& system)
{
    if (device.major == 0)
        return DRIVE_UNKNOWN; // anonymous: no disk behind it
    const auto disk = system.diskOf(device);
    return disk ? ClassifyDisk(*disk) : DRIVE_UNKNOWN;
}

// The folder a stacked file system sits on, as its mount names it: overlay's upper folder
// (where its files are written) or its first lower one, or a source that is a folder, also in
// the "name@/folder" form of cryfs and the "a:b" branch list of mergerfs.
std::optional<std::string> LowerFolder(const mounts::MountEntry& mount)
{
    if (auto upper = mounts::OptionValue(mount.superOptions, "upperdir"))
        return upper;
    if (auto lower = mounts::OptionValue(mount.superOptions, "lowerdir"))
        return lower->substr(0, lower->find(':'));
    std::string_view source = mount.source;
    if (const auto at = source.find("@/"); at != std::string_view::npos)
        source.remove_prefix(at + 1);
    if (!source.starts_with('/'))
        return std::nullopt;
    return std::string(source.substr(0, source.find(':')));
}

// The mount directly below `mount`'s mount point: the one its mount point lies on.
const mounts::MountEntry* MountUnder(const mounts::MountEntry& mount, const std::vector<mounts::MountEntry>& table)
{
    for (const mounts::MountEntry& entry : table) {
        if (entry.id == mount.parentId && &entry != &mount)
            return &entry;
    }
    return nullptr;
}

UINT Classify(const mounts::MountEntry& mount, const std::vector<mounts::MountEntry>& table, const DriveSystem& system,
              int depth)
{
    switch (FileSystemClassOf(mount.fsType)) {
    case Optical:
        return DRIVE_CDROM;
    case Remote:
        return DRIVE_REMOTE;
    case RamDisk:
        return DRIVE_RAMDISK;
    case Stacked: {
        if (depth >= kMaxStacking)
            return DRIVE_UNKNOWN;
        const mounts::MountEntry* below = nullptr;
        if (const auto folder = LowerFolder(mount))
            below = mounts::FindMount(table, *folder);
        else
            below = MountUnder(mount, table);
        if (below == nullptr || below == &mount)
            return DRIVE_UNKNOWN;
        return Classify(*below, table, system, depth + 1);
    }
    case LocalWithoutDevice:
    case ByDevice:
        break;
    }

    std::optional<DeviceNumber> device;
    if (mount.major != 0)
        device = DeviceNumber{mount.major, mount.minor};
    else if (mount.source.starts_with('/'))
        device = system.deviceOfNode(mount.source); // btrfs and fuseblk report an anonymous number
    if (device)
        return ClassifyDevice(*device, system);
    return FileSystemClassOf(mount.fsType) == LocalWithoutDevice ? DRIVE_FIXED : DRIVE_UNKNOWN;
}

} // namespace

FileSystemClass FileSystemClassOf(std::string_view fsType)
{
    const auto row = std::find_if(kFileSystems.begin(), kFileSystems.end(),
                                  [&](const FileSystemRow& candidate) { return candidate.type == fsType; });
    return row != kFileSystems.end() ? row->kind : ByDevice;
}

UINT ClassifyMount(const mounts::MountEntry& mount, const std::vector<mounts::MountEntry>& table,
                   const DriveSystem& system)
{
    return Classify(mount, table, system, 0);
}

UINT DriveTypeOf(std::string_view rootPath, const DriveSystem& system)
{
    // Linux has no drive letters, so "C:" and "C:drivers\" name no root that exists here.
    if (IsDriveLetterPath(rootPath))
        return DRIVE_NO_ROOT_DIR;
    const PathLookup found = system.resolve(rootPath.empty() ? std::string(".") : std::string(rootPath));
    if (found.result == PathLookup::Result::Missing)
        return DRIVE_NO_ROOT_DIR;
    if (found.result != PathLookup::Result::Found)
        return DRIVE_UNKNOWN;
    const auto text = system.mountInfo();
    const auto table = text ? mounts::ParseMountInfo(*text) : std::vector<mounts::MountEntry>();
    if (const mounts::MountEntry* mount = mounts::FindMount(table, found.canonical))
        return ClassifyMount(*mount, table, system);
    if (!found.device)
        return DRIVE_UNKNOWN;
    // The table does not reach the path, as in a chroot whose root is no mount: a mount of the
    // same device that it does list tells the file system; else the device itself decides, or
    // for one without a disk, the type of file system the path reports.
    const auto same = std::find_if(table.rbegin(), table.rend(), [&](const mounts::MountEntry& entry) {
        return entry.major == found.device->major && entry.minor == found.device->minor;
    });
    if (same != table.rend())
        return ClassifyMount(*same, table, system);
    if (found.device->major == 0 && !found.fsType.empty()) {
        mounts::MountEntry unlisted;
        unlisted.fsType = found.fsType;
        return ClassifyMount(unlisted, table, system);
    }
    return ClassifyDevice(*found.device, system);
}

} // namespace win32::drives
