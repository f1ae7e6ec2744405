// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/drive_type.h"

#include "platform/drive_type_classify.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

namespace win32 {

namespace drives {

namespace {

// The types statfs reports, by mountinfo's names, for those whose class does not follow from
// their device: file systems on no disk, or on one that an anonymous device number hides.
std::string FileSystemTypeName(__fsword_t magic)
{
    constexpr __fsword_t kZfsMagic = 0x2fc12fc1;
    constexpr __fsword_t kSmb2Magic = static_cast<__fsword_t>(0xfe534d42);
    constexpr __fsword_t kCifsMagic = static_cast<__fsword_t>(0xff534d42);
    constexpr __fsword_t kBcachefsMagic = static_cast<__fsword_t>(0xca451a4e);
    switch (magic) {
    case TMPFS_MAGIC:
        return "tmpfs";
    case static_cast<__fsword_t>(RAMFS_MAGIC):
        return "ramfs";
    case static_cast<__fsword_t>(BTRFS_SUPER_MAGIC):
        return "btrfs";
    case kZfsMagic:
        return "zfs";
    case kBcachefsMagic:
        return "bcachefs";
    case NFS_SUPER_MAGIC:
        return "nfs";
    case kSmb2Magic:
        return "smb3";
    case kCifsMagic:
        return "cifs";
    case V9FS_MAGIC:
        return "9p";
    case ISOFS_SUPER_MAGIC:
        return "iso9660";
    case UDF_SUPER_MAGIC:
        return "udf";
    default:
        return {}; // FUSE, overlay and the rest: the type alone does not tell
    }
}

class LiveSystem final : public DriveSystem {
public:
    PathLookup resolve(const std::string& path) const override
    {
        const std::unique_ptr<char, decltype(&std::free)> canonical(realpath(path.c_str(), nullptr), &std::free);
        if (canonical) {
            PathLookup found{PathLookup::Result::Found, canonical.get(), std::nullopt, {}};
            struct stat info {};
            if (stat(found.canonical.c_str(), &info) == 0)
                found.device = DeviceNumber{major(info.st_dev), minor(info.st_dev)};
            struct statfs fileSystem {};
            if (statfs(found.canonical.c_str(), &fileSystem) == 0)
                found.fsType = FileSystemTypeName(fileSystem.f_type);
            return found;
        }
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return {PathLookup::Result::Missing, {}, std::nullopt, {}};
        default:
            return {PathLookup::Result::Undecidable, {}, std::nullopt, {}};
        }
    }

    std::optional<std::string> mountInfo() const override { return mounts::ReadMountInfo(); }

    std::optional<BlockDisk> diskOf(DeviceNumber device) const override
    {
        namespace fs = std::filesystem;
        const fs::path link = "/sys/dev/block/" + std::to_string(device.major) + ":" + std::to_string(device.minor);
        std::error_code error;
        const fs::path node = fs::canonical(link, error);
        if (error)
            return std::nullopt;
        // A partition's folder sits inside its disk's folder and has a "partition" file.
        const bool partition = fs::exists(link / "partition", error);
        BlockDisk disk;
        disk.name = (partition ? node.parent_path() : node).filename().string();
        std::ifstream flag("/sys/block/" + disk.name + "/removable");
        char value = 0;
        if (!(flag >> value) || (value != '0' && value != '1'))
            return std::nullopt;
        disk.removable = value == '1';
        return disk;
    }

    std::optional<DeviceNumber> deviceOfNode(const std::string& node) const override
    {
        struct stat info {};
        if (stat(node.c_str(), &info) != 0 || !S_ISBLK(info.st_mode))
            return std::nullopt;
        return DeviceNumber{major(info.st_rdev), minor(info.st_rdev)};
    }
};

} // namespace

const DriveSystem& LiveDriveSystem()
{
    static const LiveSystem system;
    return system;
}

} // namespace drives

UINT GetDriveTypeA(LPCSTR rootPathName)
{
    return drives::DriveTypeOf(rootPathName != nullptr ? rootPathName : "", drives::LiveDriveSystem());
}

} // namespace win32
