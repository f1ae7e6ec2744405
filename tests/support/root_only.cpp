// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/root_only.h"

#include <sys/stat.h>

namespace testsupport {

bool OnlyRootMayChange(std::filesystem::path path)
{
    for (;; path = path.parent_path()) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return false;
        if (path == path.root_path())
            return true;
    }
}

} // namespace testsupport
