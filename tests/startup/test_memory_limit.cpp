// SPDX-License-Identifier: GPL-2.0-or-later
// The program under an address-space limit too tight for Qt's own threads: it says so on
// standard error and exits with a failure, instead of waiting for a thread that never started.

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Ended {
    bool exited = false;
    int status = -1;
    std::string standardError;
};

// Runs the real program with the address space limited to `megabytes`, killing it after 30 s.
Ended RunLimited(unsigned megabytes, const std::string& dump)
{
    testsupport::TempDir home;
    const std::string errors = (home / "stderr").string();
    const std::string program = (testsupport::BinDir() / "slotweave").string();
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
        setenv("CFGSNAP_DUMP", dump.c_str(), 1);
        const rlimit limit{rlim_t{megabytes} << 20, rlim_t{megabytes} << 20};
        setrlimit(RLIMIT_AS, &limit);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Ended ended;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return ended;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ended.exited = WIFEXITED(status);
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    FILE* file = fopen(errors.c_str(), "r");
    char buffer[512];
    while (file != nullptr && fgets(buffer, sizeof buffer, file) != nullptr)
        ended.standardError += buffer;
    if (file != nullptr)
        fclose(file);
    return ended;
}

TEST(MemoryLimit, TooLittleToStartIsSaidAndTheProgramEnds)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers need far more address space than any limit here";
#endif
    const Ended ended = RunLimited(100, std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/machine_kvm_xxx.txt");
    ASSERT_TRUE(ended.exited) << "it still ran after 30 s";
    EXPECT_EQ(ended.status, 1);
    EXPECT_NE(ended.standardError.find("slotweave: there is not enough memory to start\n"), std::string::npos)
        << ended.standardError;
}

} // namespace
