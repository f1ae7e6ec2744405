// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// How a path is classified into a drive type, apart from the live system so that it can be run
// on mount tables and block devices given as data.
//
// The mount that holds the path is found as this process sees it: by walking the mount table
// (see mount_table.h), or where the table does not reach the path (a chroot whose root is no
// mount), by the device number of the path itself, and for a device without a disk (btrfs,
// tmpfs, nfs) by the type of file system that the path reports. Its file system type is then looked up in
// one table (FileSystemClassOf):
// - CD-ROM: iso9660 and udf; and any file system on an sr disk.
// - Remote: network file systems (nfs, cifs, smb3, 9p, ceph...), the folders a virtual machine
//   shares with its host (virtiofs, vboxsf, vmhgfs, prl_fs) and FUSE file systems that reach
//   over the network (sshfs, rclone, s3fs...).
// - RAM disk: tmpfs, ramfs, devtmpfs; and any file system on a ram or zram disk.
// - Stacked: file systems over a folder of another (ecryptfs, overlay, gocryptfs, encfs, bindfs,
//   mergerfs...): classed as the mount that holds the folder they sit on, which is named by
//   their source or their options; where neither names it, as the mount their mount point lies
//   on, where such a folder usually is.
// - Local without a device: zfs, btrfs, bcachefs volumes that name no block device: fixed.
// - Anything else by its block device: removable when the disk's removable flag is set, fixed
//   otherwise. No device, or one sysfs does not know (proc, an unknown FUSE file system): 0.

#include "platform/mount_table.h"
#include "platform/win32_types.h"

#include <optional>
#include <string>
#include <string_view>

namespace win32::drives {

struct DeviceNumber {
    unsigned major = 0;
    unsigned minor = 0;
};

struct BlockDisk {
    std::string name; // "sda" for /dev/sda1 and /dev/sda alike
    bool removable = false;
};

struct [[nodiscard]] PathLookup {
    enum class Result { Found, Missing, Undecidable };
    Result result = Result::Undecidable;
    std::string canonical;              // absolute, symbolic links resolved
    std::optional<DeviceNumber> device; // the device of the file system that holds it
    std::string fsType;                 // that file system's type as mountinfo names it, if known
};

// What the classification asks of the system.
class DriveSystem {
public:
    virtual ~DriveSystem() = default;
    // A path, relative ones from the current folder.
    virtual PathLookup resolve(const std::string& path) const = 0;
    virtual std::optional<std::string> mountInfo() const = 0;
    // The whole disk that holds a block device (the disk of a partition, or the disk itself).
    virtual std::optional<BlockDisk> diskOf(DeviceNumber device) const = 0;
    // The device number of a block device node such as a mount's source "/dev/sda2".
    virtual std::optional<DeviceNumber> deviceOfNode(const std::string& node) const = 0;
};

enum class FileSystemClass { Optical, Remote, RamDisk, Stacked, LocalWithoutDevice, ByDevice };

// The class of a file system type as mountinfo names it ("ext4", "fuse.sshfs").
[[nodiscard]] FileSystemClass FileSystemClassOf(std::string_view fsType);

[[nodiscard]] UINT ClassifyMount(const mounts::MountEntry& mount, const std::vector<mounts::MountEntry>& table,
                                 const DriveSystem& system);

[[nodiscard]] UINT DriveTypeOf(std::string_view rootPath, const DriveSystem& system);

// The machine this process runs on: realpath, /proc/self/mountinfo and sysfs.
[[nodiscard]] const DriveSystem& LiveDriveSystem();

} // namespace win32::drives
