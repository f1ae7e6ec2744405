// SPDX-License-Identifier: GPL-2.0-or-later
// An elevation command for the test of the elevated driver host, standing in for pkexec: the
// test copies it into a folder of its own and makes it set-user-ID root, so that an ordinary
// user's run gets a root host through a real change of rights. It runs nothing but a driver
// host, with an empty environment, as pkexec runs it with the environment it cleans. Each time
// it is run it leaves a file "asked/<its own name>" beside itself, so the test knows whether it
// was asked at all;
// refused (no set-user-ID bit), it says so on its standard error and ends as pkexec does when
// the user is not allowed (127).
//
//   elevate_as_root <path of slotweave-driver-host>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* host = argc == 2 ? argv[1] : nullptr;
    const char* name = host != nullptr ? std::strrchr(host, '/') : nullptr;
    if (name == nullptr || std::strcmp(name, "/slotweave-driver-host") != 0) {
        std::fputs("usage: elevate_as_root <path>/slotweave-driver-host\n", stderr);
        return 2;
    }
    // Only a host that belongs to root and that no one else may write.
    struct stat info {};
    if (::stat(host, &info) != 0 || info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        std::fputs("elevate_as_root: the host must belong to root and be writable by no one else\n", stderr);
        return 126;
    }
    char self[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 8);
    if (char* name = length > 0 ? std::strrchr(self, '/') : nullptr) {
        const std::string mark = std::string(self, name) + "/asked" + name;
        const int ran = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (ran >= 0)
            ::close(ran);
    }
    // Without the set-user-ID bit these fail, as a refused elevation does.
    if (::setgroups(0, nullptr) != 0 || ::setgid(0) != 0 || ::setuid(0) != 0) {
        std::perror("elevate_as_root: not allowed");
        return 127;
    }
    char* const arguments[] = {argv[1], nullptr};
    char* const environment[] = {nullptr};
    ::execve(host, arguments, environment);
    std::perror("elevate_as_root");
    return 127;
}
