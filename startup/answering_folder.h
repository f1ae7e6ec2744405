// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Where the driver file dialog may open without hanging: a folder on a file system that does
// not answer (a dead network mount, a disk that will not spin up) would hold the dialog, and
// the window behind it, for as long as the file system takes. The folder is looked at in a
// thread of its own; if it does not answer within the bound, the dialog opens elsewhere.

#include <chrono>
#include <functional>
#include <string>

namespace startup {

inline constexpr std::chrono::milliseconds kFolderAnswerBound{500};

// `path` itself when its folder (the part before the last '/', "." without one) answered
// within `bound`, else `fallbackFolder` + "/" + the file name of `path`. The wait keeps the
// window alive (platform/wait_pump.h).
std::string PathInAnsweringFolder(const std::string& path, const std::string& fallbackFolder,
                                  std::chrono::milliseconds bound = kFolderAnswerBound);

// The same with the look at the folder given (stat above): the tests stand in a file system
// that does not answer.
std::string PathInAnsweringFolder(const std::string& path, const std::string& fallbackFolder,
                                  std::chrono::milliseconds bound, std::function<void(const std::string&)> look);

} // namespace startup
