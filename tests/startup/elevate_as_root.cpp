// SPDX-License-Identifier: GPL-2.0-or-later
// An elevation command for the test of the elevated driver host, standing in for pkexec: the
// test copies it into a folder of its own and makes it set-user-ID root, so that an ordinary
// user's run gets a root host through a real change of rights. It runs nothing but a driver
// host, with an empty environment, as pkexec runs it with the environment it cleans.
//
//   elevate_as_root <path of slotweave-driver-host>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    // Without the set-user-ID bit these fail, as a refused elevation does.
    if (::setgroups(0, nullptr) != 0 || ::setgid(0) != 0 || ::setuid(0) != 0) {
        std::perror("elevate_as_root");
        return 126;
    }
    char* const arguments[] = {argv[1], nullptr};
    char* const environment[] = {nullptr};
    ::execve(host, arguments, environment);
    std::perror("elevate_as_root");
    return 127;
}
