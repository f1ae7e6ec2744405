// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/registry_recovery.h"

#include "platform/registry_sqlite.h"
#include "platform/win32_errors.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace win32::regdb {
namespace {

// As long as a stalled database lock is waited for: another copy moving a file takes far less.
constexpr auto kFolderLockLimit = std::chrono::milliseconds(1000);

std::mutex g_noteMutex;
std::string g_movedAside;

class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd < 0) {
            m_error = Win32CodeFromErrno(errno, ERROR_REGISTRY_IO_FAILED);
            return;
        }
        const auto until = std::chrono::steady_clock::now() + kFolderLockLimit;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                m_error = Win32CodeFromErrno(errno, ERROR_REGISTRY_IO_FAILED);
                return;
            }
            if (std::chrono::steady_clock::now() >= until) {
                m_error = static_cast<LONG>(ERROR_BUSY);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    LONG error() const { return m_error; }

private:
    int m_fd;
    LONG m_error = 0;
};

std::string Stamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

bool Exists(const std::filesystem::path& path)
{
    return ::access(path.c_str(), F_OK) == 0 || errno != ENOENT;
}

} // namespace

LONG MoveDamagedDatabaseAside(const std::filesystem::path& file,
                              const std::function<bool(const std::filesystem::path&)>& stillDamaged)
{
    const FolderLock lock(file.parent_path());
    if (lock.error() != 0)
        return lock.error();
    if (!Exists(file) || !stillDamaged(file))
        return 0;

    const std::string base = file.string() + ".damaged-" + Stamp();
    std::string target = base;
    for (int n = 2; Exists(target) || Exists(target + "-journal"); ++n)
        target = base + "-" + std::to_string(n);
    if (::rename(file.c_str(), target.c_str()) != 0)
        return Win32CodeFromErrno(errno, ERROR_REGISTRY_IO_FAILED);
    // A journal left beside a new file of the same name would be played back into it.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string from = file.string() + suffix;
        if (Exists(from))
            (void)::rename(from.c_str(), (target + suffix).c_str());
    }
    const std::lock_guard guard(g_noteMutex);
    g_movedAside = target;
    return 0;
}

std::string TakeMovedAsideDatabase()
{
    const std::lock_guard guard(g_noteMutex);
    std::string note;
    note.swap(g_movedAside);
    return note;
}

} // namespace win32::regdb
