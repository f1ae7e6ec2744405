// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/driver_host_location.h"

#include "platform/driver_host_location_testing.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace platform {
namespace {

std::string& InstalledFolder()
{
    static std::string folder = SLOTWEAVE_HOST_INSTALLED_DIR;
    return folder;
}

bool IsProgram(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string DriverHostPath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path folder = program.parent_path();
        for (const std::filesystem::path& candidate :
             {folder / kDriverHostProgram, folder / SLOTWEAVE_HOST_RELATIVE_PATH / kDriverHostProgram}) {
            if (IsProgram(candidate))
                return std::filesystem::weakly_canonical(candidate, error).string();
        }
    }
    const std::filesystem::path installed = std::filesystem::path(SLOTWEAVE_HOST_INSTALLED_DIR) / kDriverHostProgram;
    return IsProgram(installed) ? installed.string() : std::string();
}

std::string InstalledDriverImagePath()
{
    return InstalledFolder() + "/CFGSNAP.sys";
}

std::string InstalledDriverHostPath()
{
    return InstalledFolder() + "/" + kDriverHostProgram;
}

void SetInstalledFolderForTesting(const std::string& folder)
{
    InstalledFolder() = folder.empty() ? std::string(SLOTWEAVE_HOST_INSTALLED_DIR) : folder;
}

std::vector<std::string> ElevationCommand()
{
    const char* setting = std::getenv("SLOTWEAVE_ELEVATE");
    if (setting == nullptr)
        return {"pkexec"};
    std::vector<std::string> words;
    std::istringstream stream(setting);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

} // namespace platform
