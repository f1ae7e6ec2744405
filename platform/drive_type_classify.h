#pragma once

// How a path is classified into a drive type, apart from the live system so that it can be run
// on mount tables and block devices given as data.
//
// CD-ROM: iso9660 or udf, or any file system on an sr disk. Remote: network file systems (nfs,
// cifs, smb3, sshfs, 9p and the like). RAM disk: tmpfs, ramfs, devtmpfs, or a ram or zram disk.
// Removable: a block disk whose removable flag is set. Fixed: other block disks, and the local
// file systems that sit on disks without naming one (overlay, zfs, btrfs subvolumes).
// Unknown: everything that cannot be decided, such as proc or a device that sysfs does not know.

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
    std::string canonical; // absolute, symbolic links resolved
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

[[nodiscard]] UINT ClassifyMount(const mounts::MountEntry& mount, const DriveSystem& system);

[[nodiscard]] UINT DriveTypeOf(std::string_view rootPath, const DriveSystem& system);

// The machine this process runs on: realpath, /proc/self/mountinfo and sysfs.
[[nodiscard]] const DriveSystem& LiveDriveSystem();

} // namespace win32::drives
