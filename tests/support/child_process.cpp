// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/child_process.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <pthread.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {
namespace {

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

struct Pipe {
    std::array<int, 2> fds{-1, -1};
    Pipe()
    {
        if (::pipe2(fds.data(), O_CLOEXEC) != 0)
            fds = {-1, -1};
    }
    ~Pipe()
    {
        closeFd(fds[0]);
        closeFd(fds[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
};

// Writes `text` to `fd` and closes it. SIGPIPE is held back in this thread alone, so that a
// program that stops reading early ends the writing, not the test.
void feed(int fd, std::string text)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t put = ::write(fd, text.data() + at, text.size() - at);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        at += static_cast<std::size_t>(put);
    }
    ::close(fd);
}

void record(int status, ChildRun& run)
{
    if (WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
}

} // namespace

ChildRun RunChild(const ChildOptions& options)
{
    ChildRun run;
    Pipe out;
    Pipe err;
    Pipe in;
    std::vector<char*> argv;
    for (const std::string& argument : options.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : options.environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        ::dup2(out.fds[1], STDOUT_FILENO);
        ::dup2(err.fds[1], STDERR_FILENO);
        if (options.standardInput) {
            ::dup2(in.fds[0], STDIN_FILENO);
        } else {
            const int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, STDIN_FILENO);
        }
        if (::chdir(options.folder.c_str()) != 0)
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    closeFd(out.fds[1]);
    closeFd(err.fds[1]);
    closeFd(in.fds[0]);
    // Joined when the run is over, whichever way it ended.
    std::jthread writer;
    if (options.standardInput) {
        writer = std::jthread(feed, in.fds[1], *options.standardInput);
        in.fds[1] = -1;
    }

    const auto deadline = std::chrono::steady_clock::now() + options.limit;
    std::array<pollfd, 2> fds{pollfd{out.fds[0], POLLIN, 0}, pollfd{err.fds[0], POLLIN, 0}};
    bool stop = false;
    while ((fds[0].fd >= 0 || fds[1].fd >= 0) && !stop) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            stop = true;
            break;
        }
        if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            std::array<char, 4096> buffer{};
            const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (got <= 0) {
                fds[i].fd = -1;
                continue;
            }
            (i == 0 ? run.standardOutput : run.standardError).append(buffer.data(), static_cast<std::size_t>(got));
        }
        if (!options.stopAt.empty() && run.standardOutput.find(options.stopAt) != std::string::npos)
            stop = true;
    }
    int status = 0;
    if (stop) {
        run.stoppedByUs = true;
        ::kill(pid, SIGTERM);
        // A program that ignores the request is ended for good after a moment.
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                record(status, run);
                return run;
            }
            ::usleep(10000);
        }
        ::kill(pid, SIGKILL);
    }
    if (::waitpid(pid, &status, 0) == pid)
        record(status, run);
    return run;
}

std::vector<int> ChildProcesses()
{
    std::vector<int> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t end = line.rfind(')');
        if (end == std::string::npos)
            continue;
        std::istringstream fields(line.substr(end + 1));
        std::string state;
        int parent = 0;
        fields >> state >> parent;
        if (parent == ::getpid())
            children.push_back(std::stoi(name));
    }
    return children;
}

std::vector<std::string> FreshUserEnvironment(const std::filesystem::path& home)
{
    const char* path = std::getenv("PATH");
    return {std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"), "HOME=" + home.string(),
            "XDG_CONFIG_HOME=" + (home / "config").string(), "LANG=C.UTF-8"};
}

} // namespace testsupport
