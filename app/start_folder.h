// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The folder the program starts in. The remembered driver path defaults to the bare name
// "CFGSNAP.sys", which names a file in the current folder; a Windows shortcut gives such a
// program its "start in" folder, and the desktop entry's Path= does the same. Started from a
// terminal in any other folder, the program makes its driver's folder the current one, so the
// default still finds the driver: beside the program in the build tree, or in the program's
// own folder under libexec once installed.

#include <filesystem>
#include <functional>
#include <optional>

namespace app {

inline constexpr const char* kDefaultDriverName = "CFGSNAP.sys";

// The folder to change to, or nothing when the current folder already holds the driver (or
// no candidate does). `programFolder` holds the running program; `driverFolderFromProgram`
// is the installed driver's folder relative to it; `isFile` tells whether a path is a file.
[[nodiscard]] std::optional<std::filesystem::path>
StartInFolder(const std::filesystem::path& currentFolder, const std::filesystem::path& programFolder,
              const std::filesystem::path& driverFolderFromProgram,
              const std::function<bool(const std::filesystem::path&)>& isFile);

// A path named on the command line or in the environment, made absolute against `currentFolder`
// so that it still names the same file after the start-in folder is entered.
[[nodiscard]] std::filesystem::path Anchored(const std::filesystem::path& path,
                                             const std::filesystem::path& currentFolder);

} // namespace app
