#include "platform/open_file_holders.h"

#include "platform/unique_fd.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

bool IsNumber(const char* name)
{
    if (*name == '\0')
        return false;
    for (; *name != '\0'; ++name) {
        if (!std::isdigit(static_cast<unsigned char>(*name)))
            return false;
    }
    return true;
}

// Whether a descriptor of process `processDir` other than `skipFd` refers to (device, inode).
bool ProcessHolds(int procFd, const char* processDir, dev_t device, ino_t inode, int skipFd)
{
    const std::string fdPath = std::string(processDir) + "/fd";
    UniqueFd fdDirFd(::openat(procFd, fdPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fdDirFd.valid())
        return false; // gone meanwhile, or not ours to look at
    const int dirFd = fdDirFd.get();
    Dir fds(::fdopendir(dirFd));
    if (!fds)
        return false;
    (void)fdDirFd.release(); // the directory stream owns it now
    while (const dirent* entry = ::readdir(fds.get())) {
        if (!IsNumber(entry->d_name))
            continue;
        const int fd = std::atoi(entry->d_name);
        if (fd == skipFd || fd == dirFd)
            continue;
        struct stat info {};
        // stat follows the descriptor's link to the open file itself, even when it was deleted.
        if (::fstatat(dirFd, entry->d_name, &info, 0) == 0 && info.st_dev == device && info.st_ino == inode)
            return true;
    }
    return false;
}

} // namespace

bool IsHeldOpen(dev_t device, ino_t inode, int skipFd)
{
    Dir processes(::opendir("/proc"));
    if (!processes)
        return false;
    const int procFd = ::dirfd(processes.get());
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(processes.get())) {
        if (!IsNumber(entry->d_name))
            continue;
        const bool isSelf = std::atoi(entry->d_name) == self;
        if (ProcessHolds(procFd, entry->d_name, device, inode, isSelf ? skipFd : -1))
            return true;
    }
    return false;
}

} // namespace platform
