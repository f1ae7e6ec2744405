// SPDX-License-Identifier: GPL-2.0-or-later
#include "cfgsnap/dump_file.h"

#include "cfgsnap/dump_parser.h"
#include "platform/win32_errors.h"

#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cfgsnap {
namespace {

// Large enough that reading costs little per byte, small enough to be a fixed cost.
constexpr std::size_t kChunkSize = 64 * 1024;

struct Failure {
    std::uint32_t error;
    const char* what;
};

Failure FromErrno(int error, bool opening)
{
    switch (error) {
    case ENOENT:
        return {win32::ERROR_FILE_NOT_FOUND, "no file of this name"};
    case ENOTDIR:
        return {win32::ERROR_PATH_NOT_FOUND, "a part of the path is not a folder"};
    case EACCES:
    case EPERM:
        return {win32::ERROR_ACCESS_DENIED, "this user may not read the file"};
    case EMFILE:
    case ENFILE:
        return {win32::ERROR_TOO_MANY_OPEN_FILES, "too many files are open to open one more"};
    case ENOMEM:
        return {win32::ERROR_NOT_ENOUGH_MEMORY, "not enough memory to read the file"};
    case ELOOP:
        return {win32::ERROR_CANT_RESOLVE_FILENAME, "the path's links loop or nest too deeply"};
    case ENAMETOOLONG:
        return {win32::ERROR_FILENAME_EXCED_RANGE, "the path is too long"};
    case EIO:
        return {win32::ERROR_READ_FAULT, "the device that holds the file failed to read it"};
    default:
        return {opening ? win32::ERROR_OPEN_FAILED : win32::ERROR_READ_FAULT,
                opening ? "the file could not be opened" : "the file could not be read"};
    }
}

// A folder in the path that does not exist is another failure than a missing file.
Failure MissingFile(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return FromErrno(ENOENT, true);
    struct stat folder {};
    if (::stat(path.substr(0, slash).c_str(), &folder) != 0)
        return {win32::ERROR_PATH_NOT_FOUND, "a folder in the path does not exist"};
    return FromErrno(ENOENT, true);
}

// Only a regular file is opened: opening a device can act on it (a watchdog starts counting),
// and a FIFO would wait for a writer.
std::optional<Failure> NotRegular(mode_t mode)
{
    if (S_ISREG(mode))
        return std::nullopt;
    if (S_ISDIR(mode))
        return Failure{win32::ERROR_DIRECTORY, "a folder, not a saved bus"};
    if (S_ISFIFO(mode))
        return Failure{win32::ERROR_OPEN_FAILED, "a FIFO, not a regular file"};
    if (S_ISSOCK(mode))
        return Failure{win32::ERROR_OPEN_FAILED, "a socket, not a regular file"};
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Failure{win32::ERROR_OPEN_FAILED, "a device, not a regular file"};
    return Failure{win32::ERROR_OPEN_FAILED, "not a regular file"};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

DumpFile Refused(const std::string& path, Failure failure)
{
    DumpFile result;
    result.error = failure.error;
    result.reason = path + ": " + failure.what;
    return result;
}

// The whole dump from `fd`, already open, through the strict parser; `name` names it in the
// reasons given.
DumpFile ReadOpen(int fd, const std::string& name)
{
    DumpParser parser;
    const auto chunk = std::make_unique<char[]>(kChunkSize);
    for (;;) {
        const ssize_t got = ::read(fd, chunk.get(), kChunkSize);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Refused(name, FromErrno(errno, false));
        if (got == 0 || !parser.feed(std::string_view(chunk.get(), static_cast<std::size_t>(got))))
            break;
    }
    DumpFile result;
    if (!parser.refusal())
        parser.finish();
    if (const auto& refusal = parser.refusal()) {
        result.error = refusal->error;
        result.reason = name;
        if (refusal->line != 0)
            result.reason += ", line " + std::to_string(refusal->line);
        result.reason += ": " + refusal->what;
        return result;
    }
    result.records = parser.takeRecords(&result.configBytes, &result.extended, &result.facts);
    return result;
}

DumpFile Read(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return Refused(path, errno == ENOENT ? MissingFile(path) : FromErrno(errno, true));
    if (const auto failure = NotRegular(info.st_mode))
        return Refused(path, *failure);
    // O_NONBLOCK: should the name have become a FIFO since the check, the open does not wait.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0)
        return Refused(path, errno == ENOENT ? MissingFile(path) : FromErrno(errno, true));
    if (::fstat(file.get(), &info) != 0)
        return Refused(path, FromErrno(errno, true));
    if (const auto failure = NotRegular(info.st_mode))
        return Refused(path, *failure);

    return ReadOpen(file.get(), path);
}

} // namespace

DumpFile ReadDumpFile(const char* path)
{
    const std::string name = path != nullptr ? path : "";
    try {
        return Read(name);
    } catch (const std::bad_alloc&) {
        return Refused(name, {win32::ERROR_NOT_ENOUGH_MEMORY, "not enough memory to hold the functions it lists"});
    }
}

DumpFile ReadDumpStream(int fd, const char* name)
{
    const std::string shown = name != nullptr ? name : "";
    try {
        return ReadOpen(fd, shown);
    } catch (const std::bad_alloc&) {
        return Refused(shown, {win32::ERROR_NOT_ENOUGH_MEMORY, "not enough memory to hold the functions it lists"});
    }
}

} // namespace cfgsnap
