// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Opening a file of the file system for reading, with the Win32 code a Windows caller would
// see when that fails.

#include "platform/result.h"
#include "platform/unique_fd.h"
#include "platform/win32_types.h"

#include <string_view>

#include <sys/stat.h>

namespace platform {

struct ReadOnlyFile {
    UniqueFd fd;
    struct stat info;
};

// Opens `path` read-only when it names a regular file. Anything else is refused with
// ERROR_ACCESS_DENIED before it is opened: a directory, as on Windows for a plain open, and a
// device, FIFO or socket, whose open alone may act (a watchdog device starts counting) or wait
// (a FIFO without a writer). The path is looked up once; the file found is the one opened.
Result<ReadOnlyFile> OpenReadOnly(const char* path);

// The Win32 code for an open of `path` that failed with `errnum`: a missing file is
// ERROR_FILE_NOT_FOUND, a missing folder on the way to it ERROR_PATH_NOT_FOUND.
win32::DWORD OpenErrorCode(int errnum, std::string_view path);

} // namespace platform
