// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/read_only_file.h"

#include "platform/win32_errors.h"

#include <cerrno>
#include <string>

#include <fcntl.h>

namespace platform {
namespace {

// Whether the folder part of `path` exists as a folder. A bare name lies in the current
// folder, which exists.
bool FolderPartExists(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return true;
    const std::string folder(slash == 0 ? std::string_view("/") : path.substr(0, slash));
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

win32::DWORD OpenErrorCode(int errnum, std::string_view path)
{
    switch (errnum) {
    case ENOENT:
        return FolderPartExists(path) ? win32::ERROR_FILE_NOT_FOUND : win32::ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
        return win32::ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return win32::ERROR_ACCESS_DENIED;
    case ENAMETOOLONG:
        return win32::ERROR_FILENAME_EXCED_RANGE;
    case ELOOP:
        return win32::ERROR_CANT_RESOLVE_FILENAME;
    case EMFILE:
    case ENFILE:
        return win32::ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return win32::ERROR_NOT_ENOUGH_MEMORY;
    case ETXTBSY:
    case EBUSY:
        return win32::ERROR_SHARING_VIOLATION;
    case ENXIO:
    case ENODEV:
        return win32::ERROR_FILE_NOT_FOUND;
    case EINVAL:
        return win32::ERROR_INVALID_NAME;
    default:
        return win32::ERROR_GEN_FAILURE;
    }
}

Result<ReadOnlyFile> OpenReadOnly(const char* path)
{
    if (path == nullptr || *path == '\0')
        return Failure{win32::ERROR_PATH_NOT_FOUND};
    // O_PATH finds the file without opening it, so a device's driver never sees an open.
    UniqueFd found(::open(path, O_PATH | O_CLOEXEC));
    if (!found.valid())
        return Failure{OpenErrorCode(errno, path)};
    ReadOnlyFile file{{}, {}};
    if (::fstat(found.get(), &file.info) != 0)
        return Failure{win32::ERROR_GEN_FAILURE};
    if (!S_ISREG(file.info.st_mode))
        return Failure{win32::ERROR_ACCESS_DENIED};

    // Reopened through the descriptor, not the name, so that a name swapped meanwhile for a
    // device still opens the regular file found above.
    const std::string reopen = "/proc/self/fd/" + std::to_string(found.get());
    file.fd.reset(::open(reopen.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.fd.valid() && errno == ENOENT) {
        // No /proc (a bare chroot): open the name again and make sure it is still that file.
        // O_NONBLOCK keeps a FIFO put there meanwhile from waiting.
        file.fd.reset(::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    }
    if (!file.fd.valid())
        return Failure{OpenErrorCode(errno, path)};
    struct stat opened {};
    if (::fstat(file.fd.get(), &opened) != 0)
        return Failure{win32::ERROR_GEN_FAILURE};
    if (!S_ISREG(opened.st_mode) || opened.st_dev != file.info.st_dev || opened.st_ino != file.info.st_ino)
        return Failure{win32::ERROR_ACCESS_DENIED};
    file.info = opened;
    return file;
}

} // namespace platform
