// SPDX-License-Identifier: GPL-2.0-or-later
// Who holds a file that another opener keeps locked: read from the kernel's list of locks.

#include "platform/lock_holder.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(LockHolder, TheListNamesTheHolderOfAWholeFileLockOnThatFile)
{
    const std::string_view locks = "1: POSIX  ADVISORY  WRITE 700 fe:00:42 0 EOF\n"
                                   "2: FLOCK  ADVISORY  WRITE 800 fe:00:41 0 EOF\n"
                                   "3: FLOCK  ADVISORY  READ  900 08:1f:42 0 EOF\n"
                                   "3: -> FLOCK  ADVISORY  WRITE 950 fe:00:42 0 EOF\n"
                                   "4: FLOCK  ADVISORY  READ  100 fe:00:42 0 EOF\n"
                                   "5: FLOCK  ADVISORY  READ  1000 fe:00:42 0 EOF\n";
    const struct {
        const char* name;
        unsigned major;
        unsigned minor;
        unsigned long inode;
        int self;
        std::optional<int> holder;
    } cases[] = {
        {"whole-file lock, not the record lock nor the waiting one", 0xfe, 0, 42, 1, 100},
        {"this process's own lock is passed over", 0xfe, 0, 42, 100, 1000},
        {"another inode on the device", 0xfe, 0, 41, 1, 800},
        {"the device in hexadecimal", 8, 31, 42, 1, 900},
        {"a file nobody locks", 0xfe, 0, 43, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::FindShareLockHolder(locks, c.major, c.minor, c.inode, c.self), c.holder);
    }
    EXPECT_EQ(
        platform::FindShareLockHolder("garbage\n\n1: FLOCK\n1: FLOCK ADVISORY READ x fe:00:42 0 EOF\n", 0xfe, 0, 42, 1),
        std::nullopt);
}

TEST(LockHolder, AnotherProcessHoldingTheFileIsFound)
{
    testsupport::TempDir folder;
    const std::string path = (folder.path() / "held.sys").string();
    std::ofstream(path) << "image";
    EXPECT_EQ(platform::ShareLockHolder(path.c_str()), std::nullopt) << "nobody holds it yet";

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(path.c_str(), O_RDONLY);
        const char done = fd >= 0 && flock(fd, LOCK_SH) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &done, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    close(ready[0]);
    EXPECT_EQ(done, 'y');
    EXPECT_EQ(platform::ShareLockHolder(path.c_str()), child);
    EXPECT_EQ(platform::ShareLockHolder((folder.path() / "none.sys").c_str()), std::nullopt);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

} // namespace
