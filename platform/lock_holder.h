// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Who holds a file that a share lock (share_lock.h) keeps from being opened: the process that
// took the lock, as the kernel's list of locks names it.

#include <optional>
#include <string_view>

namespace platform {

// The process, other than this one, that holds a whole-file lock on `path`; nothing when no
// such lock is listed, the file cannot be looked at or the list cannot be read.
std::optional<int> ShareLockHolder(const char* path);

// The first process other than `self` that the lock list `locks` (as /proc/locks reads: the
// device as hexadecimal major:minor, then the inode) names as holding a whole-file lock on the
// file with these numbers.
std::optional<int> FindShareLockHolder(std::string_view locks, unsigned major, unsigned minor, unsigned long inode,
                                       int self);

} // namespace platform
