// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Share modes among Slotweave's own openers. Linux has none, so each of our opens of a file
// takes an advisory lock on what it opened (flock, which belongs to the open file and so also
// tells two opens in one process apart): shared when the open lets others read, exclusive when
// it does not. A process that merely reads the file (the dynamic loader, a compiler, a backup)
// takes no such lock and never counts; another Slotweave process, or an installed service
// that holds its image (FileHold), does.

#include "platform/result.h"
#include "platform/unique_fd.h"

#include <chrono>

namespace platform {

enum class ShareLock { Shared, Exclusive };

// Takes `lock` on the open file `fd` without waiting: ERROR_SHARING_VIOLATION while another
// opener holds a lock that conflicts (any lock, for an exclusive one). A file system that
// keeps no such locks cannot tell, and refuses nothing.
Status TryShareLock(int fd, ShareLock lock);

// A file held as an installed service holds its driver image: while the hold lives, no
// Slotweave process opens the file without sharing reading (CreateFileA without
// FILE_SHARE_READ fails with ERROR_SHARING_VIOLATION), and opens that share reading succeed.
class FileHold {
public:
    // Opens the regular file `path` read-only and takes a shared lock on it. An opener that
    // holds the file exclusively (the driver-path check, for a moment) is waited for up to
    // `patience`; ERROR_SHARING_VIOLATION if it still holds it then, and the codes of
    // OpenReadOnly when the file cannot be opened.
    static Result<FileHold> Take(const char* path, std::chrono::milliseconds patience = std::chrono::milliseconds(200));

    // The held file, open for reading: the image that was checked is the one read.
    int fd() const { return m_fd.get(); }

private:
    explicit FileHold(UniqueFd fd) : m_fd(std::move(fd)) {}
    UniqueFd m_fd;
};

} // namespace platform
