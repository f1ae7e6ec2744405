#include "platform/drive_type.h"

#include "platform/drive_type_classify.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace win32 {

namespace drives {

namespace {

class LiveSystem final : public DriveSystem {
public:
    PathLookup resolve(const std::string& path) const override
    {
        const std::unique_ptr<char, decltype(&std::free)> canonical(realpath(path.c_str(), nullptr), &std::free);
        if (canonical) {
            PathLookup found{PathLookup::Result::Found, canonical.get(), std::nullopt};
            struct stat info {};
            if (stat(found.canonical.c_str(), &info) == 0)
                found.device = DeviceNumber{major(info.st_dev), minor(info.st_dev)};
            return found;
        }
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return {PathLookup::Result::Missing, {}, std::nullopt};
        default:
            return {PathLookup::Result::Undecidable, {}, std::nullopt};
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
