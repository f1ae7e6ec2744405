// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/standard_input_copy.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace app {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
constexpr const char kFileName[] = "standard input";
// Readable by the user alone (a bus may tell what a machine holds); the driver's host runs as
// the user or as root.
constexpr mode_t kFileMode = 0600;

std::string Failure(const char* call, const std::string& name, int error)
{
    return name + ": " + std::strerror(error) + " (" + call + ")";
}

// Everything `from` holds until its end, into `to`.
bool Copy(int from, int to, const std::string& path, std::string& error)
{
    std::vector<char> chunk(kChunkSize);
    for (;;) {
        const ssize_t got = ::read(from, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = Failure("read", "standard input", errno);
            return false;
        }
        if (got == 0)
            return true;
        for (ssize_t at = 0; at < got;) {
            const ssize_t put = ::write(to, chunk.data() + at, static_cast<std::size_t>(got - at));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                error = Failure("write", path, errno);
                return false;
            }
            at += put;
        }
    }
}

} // namespace

StandardInputCopy::StandardInputCopy(std::string folder, std::string path)
    : m_folder(std::move(folder)), m_path(std::move(path))
{
}

StandardInputCopy::StandardInputCopy(StandardInputCopy&& other) noexcept
    : m_folder(std::move(other.m_folder)), m_path(std::move(other.m_path))
{
    other.m_folder.clear();
    other.m_path.clear();
}

StandardInputCopy::~StandardInputCopy()
{
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    if (!m_folder.empty())
        ::rmdir(m_folder.c_str());
}

std::optional<StandardInputCopy> StandardInputCopy::Make(int fd, std::string& error)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base == '/' ? base : "/tmp") + "/slotweave-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        error = Failure("mkdtemp", pattern, errno);
        return std::nullopt;
    }
    // From here on the copy removes what was made, whatever fails.
    StandardInputCopy copy(name.data(), std::string(name.data()) + "/" + kFileName);
    const int file = ::open(copy.m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (file < 0) {
        error = Failure("open", copy.m_path, errno);
        copy.m_path.clear();
        return std::nullopt;
    }
    const bool copied = Copy(fd, file, copy.m_path, error);
    if (::close(file) != 0 && copied) {
        error = Failure("close", copy.m_path, errno);
        return std::nullopt;
    }
    if (!copied)
        return std::nullopt;
    return copy;
}

} // namespace app
