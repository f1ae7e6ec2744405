// SPDX-License-Identifier: GPL-2.0-or-later
#include "driverhost/installed_image.h"

#include "platform/win32_errors.h"

#include <cerrno>
#include <deque>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace driverhost {
namespace {

using platform::Failure;
using platform::UniqueFd;

// As the kernel bounds the links of one lookup.
constexpr int kMaxLinks = 40;

bool OnlyRootMayChange(const struct stat& info)
{
    return info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::deque<std::string> Names(const std::string& path)
{
    std::deque<std::string> names;
    std::istringstream parts(path);
    for (std::string name; std::getline(parts, name, '/');) {
        if (!name.empty() && name != ".")
            names.push_back(name);
    }
    return names;
}

win32::DWORD OpenFailure(int error)
{
    return error == ENOENT || error == ENOTDIR ? win32::ERROR_FILE_NOT_FOUND : win32::ERROR_ACCESS_DENIED;
}

UniqueFd OpenRoot()
{
    return UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

platform::Result<UniqueFd> OpenRootOwnedFile(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return Failure{win32::ERROR_BAD_PATHNAME};
    std::deque<std::string> names = Names(path);
    // The folders walked so far; ".." goes back one of them.
    std::vector<UniqueFd> folders;
    folders.push_back(OpenRoot());
    int links = 0;
    while (!names.empty()) {
        struct stat folderInfo {};
        if (!folders.back().valid() || ::fstat(folders.back().get(), &folderInfo) != 0)
            return Failure{win32::ERROR_ACCESS_DENIED};
        if (!OnlyRootMayChange(folderInfo))
            return Failure{win32::ERROR_ACCESS_DENIED};
        const std::string name = names.front();
        names.pop_front();
        if (name == "..") {
            if (folders.size() > 1)
                folders.pop_back();
            continue;
        }
        struct stat info {};
        if (::fstatat(folders.back().get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return Failure{OpenFailure(errno)};
        if (S_ISLNK(info.st_mode)) {
            // Made by root, in a folder only root may change: its target is walked in turn.
            if (++links > kMaxLinks)
                return Failure{win32::ERROR_BAD_PATHNAME};
            char target[4096];
            const ssize_t length = ::readlinkat(folders.back().get(), name.c_str(), target, sizeof target);
            if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target)
                return Failure{win32::ERROR_BAD_PATHNAME};
            const std::string to(target, static_cast<std::size_t>(length));
            std::deque<std::string> spliced = Names(to);
            spliced.insert(spliced.end(), names.begin(), names.end());
            names = std::move(spliced);
            if (to.front() == '/') {
                folders.clear();
                folders.push_back(OpenRoot());
            }
            continue;
        }
        if (names.empty()) {
            // The file itself: opened without following a link that may have appeared since,
            // and checked on what was opened.
            UniqueFd file(::openat(folders.back().get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
            if (!file.valid())
                return Failure{OpenFailure(errno)};
            struct stat opened {};
            if (::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || !OnlyRootMayChange(opened))
                return Failure{win32::ERROR_ACCESS_DENIED};
            return file;
        }
        UniqueFd next(::openat(folders.back().get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid())
            return Failure{OpenFailure(errno)};
        folders.push_back(std::move(next));
    }
    return Failure{win32::ERROR_ACCESS_DENIED}; // "/" itself is no image
}

} // namespace driverhost
