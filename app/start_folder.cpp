// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/start_folder.h"

namespace app {

std::optional<std::filesystem::path> StartInFolder(const std::filesystem::path& currentFolder,
                                                   const std::filesystem::path& programFolder,
                                                   const std::filesystem::path& driverFolderFromProgram,
                                                   const std::function<bool(const std::filesystem::path&)>& isFile)
{
    if (isFile(currentFolder / kDefaultDriverName))
        return std::nullopt;
    for (const std::filesystem::path& folder :
         {programFolder, (programFolder / driverFolderFromProgram).lexically_normal()}) {
        if (isFile(folder / kDefaultDriverName))
            return folder;
    }
    return std::nullopt;
}

std::filesystem::path Anchored(const std::filesystem::path& path, const std::filesystem::path& currentFolder)
{
    if (path.empty() || path.is_absolute())
        return path;
    return (currentFolder / path).lexically_normal();
}

} // namespace app
