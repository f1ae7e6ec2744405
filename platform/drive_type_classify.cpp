#include "platform/drive_type_classify.h"

#include "platform/drive_type.h"

#include <algorithm>
#include <array>

namespace win32::drives {

namespace {

constexpr std::array<std::string_view, 2> kOpticalTypes = {"iso9660", "udf"};
constexpr std::array<std::string_view, 17> kRemoteTypes = {
    "nfs",    "nfs4",      "cifs",  "smb3",  "smbfs",      "ncpfs",          "9p",         "afs", "ceph", "coda",
    "lustre", "glusterfs", "davfs", "sshfs", "fuse.sshfs", "fuse.glusterfs", "fuse.rclone"};
constexpr std::array<std::string_view, 5> kRemoteFuseTypes = {"fuse.s3fs", "fuse.curlftpfs", "fuse.davfs2",
                                                              "fuse.gvfsd-fuse", "fuse.cephfs"};
constexpr std::array<std::string_view, 3> kRamTypes = {"tmpfs", "ramfs", "devtmpfs"};
// Local file systems whose mounts need not name a block device.
constexpr std::array<std::string_view, 4> kDiskBackedTypes = {"overlay", "zfs", "btrfs", "bcachefs"};

template <std::size_t N> bool IsOneOf(std::string_view type, const std::array<std::string_view, N>& types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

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

} // namespace

UINT ClassifyMount(const mounts::MountEntry& mount, const DriveSystem& system)
{
    const std::string_view type = mount.fsType;
    if (IsOneOf(type, kOpticalTypes))
        return DRIVE_CDROM;
    if (IsOneOf(type, kRemoteTypes) || IsOneOf(type, kRemoteFuseTypes))
        return DRIVE_REMOTE;
    if (IsOneOf(type, kRamTypes))
        return DRIVE_RAMDISK;

    std::optional<DeviceNumber> device;
    if (mount.major != 0)
        device = DeviceNumber{mount.major, mount.minor};
    else if (mount.source.starts_with('/'))
        device = system.deviceOfNode(mount.source); // btrfs and fuseblk report an anonymous number
    if (device) {
        const auto disk = system.diskOf(*device);
        return disk ? ClassifyDisk(*disk) : DRIVE_UNKNOWN;
    }
    return IsOneOf(type, kDiskBackedTypes) ? DRIVE_FIXED : DRIVE_UNKNOWN;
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
    if (!text)
        return DRIVE_UNKNOWN;
    const auto table = mounts::ParseMountInfo(*text);
    const mounts::MountEntry* mount = mounts::FindMount(table, found.canonical);
    return mount != nullptr ? ClassifyMount(*mount, system) : DRIVE_UNKNOWN;
}

} // namespace win32::drives
