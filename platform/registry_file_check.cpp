// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/registry_file_check.h"

#include "platform/registry_sqlite.h"
#include "platform/win32_errors.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include <sys/stat.h>

namespace win32::regdb {

namespace {

// The files SQLite makes beside a database and writes through as readily as the database itself.
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

LONG KindOf(const std::string& file)
{
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0)
        return errno == ENOENT ? 0 : Win32CodeFromErrno(errno, ERROR_CANTOPEN);
    if (S_ISLNK(info.st_mode))
        return static_cast<LONG>(ERROR_STOPPED_ON_SYMLINK);
    // A folder in the database's place is for SQLite to refuse, as it does.
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return static_cast<LONG>(ERROR_CANTOPEN);
    return 0;
}

struct CheckedFiles {
    std::mutex mutex;
    std::vector<FileIdentity> files;
};

CheckedFiles& TheCheckedFiles()
{
    static CheckedFiles checked;
    return checked;
}

} // namespace

LONG CheckDatabaseFileKind(const std::filesystem::path& file)
{
    if (const LONG error = KindOf(file.string()); error != 0)
        return error;
    for (const char* suffix : kCompanionSuffixes) {
        if (const LONG error = KindOf(file.string() + suffix); error != 0)
            return error;
    }
    return 0;
}

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{file.string(), static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

bool PagesCheckedBefore(const FileIdentity& file)
{
    CheckedFiles& checked = TheCheckedFiles();
    const std::lock_guard lock(checked.mutex);
    return std::ranges::find(checked.files, file) != checked.files.end();
}

void NotePagesChecked(const FileIdentity& file)
{
    CheckedFiles& checked = TheCheckedFiles();
    const std::lock_guard lock(checked.mutex);
    if (std::ranges::find(checked.files, file) == checked.files.end())
        checked.files.push_back(file);
}

} // namespace win32::regdb
