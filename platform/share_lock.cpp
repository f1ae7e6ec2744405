// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/share_lock.h"

#include "platform/read_only_file.h"
#include "platform/win32_errors.h"

#include <cerrno>
#include <thread>

#include <sys/file.h>

namespace platform {

Status TryShareLock(int fd, ShareLock lock)
{
    const int operation = (lock == ShareLock::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int result = 0;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    if (result == 0)
        return Status();
    if (errno == EWOULDBLOCK)
        return Failure{win32::ERROR_SHARING_VIOLATION};
    // ENOLCK, EINVAL, or an NFS mount turning an exclusive lock on a file open for reading
    // into EBADF: there are no locks to ask here.
    return Status();
}

Result<FileHold> FileHold::Take(const char* path, std::chrono::milliseconds patience)
{
    Result<ReadOnlyFile> file = OpenReadOnly(path);
    if (!file.ok())
        return Failure{file.error()};
    const auto until = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const Status locked = TryShareLock(file.value().fd.get(), ShareLock::Shared);
        if (locked.ok())
            return FileHold(std::move(file.value().fd));
        if (std::chrono::steady_clock::now() >= until)
            return Failure{locked.error()};
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace platform
