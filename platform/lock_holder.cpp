// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/lock_holder.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kLockList = "/proc/locks";

// One line of the lock list: "<n>: FLOCK  ADVISORY  READ  <pid> <maj>:<min>:<inode> <start> <end>".
struct LockLine {
    std::string kind;
    int pid = 0;
    unsigned major = 0;
    unsigned minor = 0;
    unsigned long inode = 0;
};

template <typename Number> bool Parse(std::string_view text, Number& value, int base)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

std::optional<LockLine> ParseLine(const std::string& line)
{
    std::istringstream words(line);
    std::string number;
    LockLine lock;
    std::string advisory;
    std::string access;
    std::string pid;
    std::string file;
    if (!(words >> number >> lock.kind))
        return std::nullopt;
    // A lock that waits for another is listed under it as "-> ..."; it is held by nobody yet.
    if (lock.kind == "->")
        return std::nullopt;
    if (!(words >> advisory >> access >> pid >> file))
        return std::nullopt;
    const std::size_t first = file.find(':');
    const std::size_t second = first == std::string::npos ? first : file.find(':', first + 1);
    if (second == std::string::npos)
        return std::nullopt;
    const std::string_view text = file;
    if (!Parse(std::string_view(pid), lock.pid, 10) || !Parse(text.substr(0, first), lock.major, 16) ||
        !Parse(text.substr(first + 1, second - first - 1), lock.minor, 16) ||
        !Parse(text.substr(second + 1), lock.inode, 10))
        return std::nullopt;
    return lock;
}

} // namespace

std::optional<int> FindShareLockHolder(std::string_view locks, unsigned major, unsigned minor, unsigned long inode,
                                       int self)
{
    std::istringstream lines{std::string(locks)};
    for (std::string line; std::getline(lines, line);) {
        const std::optional<LockLine> lock = ParseLine(line);
        if (!lock || lock->kind != "FLOCK" || lock->pid <= 0 || lock->pid == self)
            continue;
        if (lock->major == major && lock->minor == minor && lock->inode == inode)
            return lock->pid;
    }
    return std::nullopt;
}

std::optional<int> ShareLockHolder(const char* path)
{
    struct stat info {};
    if (path == nullptr || ::stat(path, &info) != 0)
        return std::nullopt;
    std::ifstream list(kLockList);
    if (!list)
        return std::nullopt;
    const std::string locks((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
    return FindShareLockHolder(locks, major(info.st_dev), minor(info.st_dev), info.st_ino,
                               static_cast<int>(::getpid()));
}

} // namespace platform
