// SPDX-License-Identifier: GPL-2.0-or-later
// Exec to the first window shown, as whole processes: the program against the least Qt 6 dialog
// built with the same flags, run in turn, pair by pair. The preloaded probe ends each process
// when its first window is exposed. Qt's platform is the environment's (offscreen when there is
// no display); the settings live in a folder of the benchmark's own.

#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// What the probe ends a process with once its first window was exposed.
constexpr int kExposedStatus = 42;
constexpr int kPairsPerRepetition = 10;

// The environment of every timed process: the parent's, the probe preloaded, the settings in
// `config`, and a platform when the parent names none.
std::vector<std::string> ChildEnvironment(const std::filesystem::path& config)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("LD_PRELOAD=", 0) != 0 && variable.rfind("XDG_CONFIG_HOME=", 0) != 0)
            variables.push_back(variable);
    }
    variables.push_back(std::string("LD_PRELOAD=") + SLOTWEAVE_FIRST_WINDOW_PROBE);
    variables.push_back("XDG_CONFIG_HOME=" + config.string());
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr)
        variables.push_back("QT_QPA_PLATFORM=offscreen");
    return variables;
}

class TimedProgram {
public:
    TimedProgram(const char* path, const std::vector<std::string>& environment) : m_path(path)
    {
        for (const std::string& variable : environment)
            m_environment.push_back(const_cast<char*>(variable.c_str()));
        m_environment.push_back(nullptr);
    }

    // Exec to the first window, in seconds; a negative figure when the program ended otherwise.
    double run() const
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>(m_path), nullptr};
        const auto start = Clock::now();
        pid_t pid = -1;
        const int spawned =
            posix_spawn(&pid, m_path, &actions, nullptr, argv, const_cast<char* const*>(m_environment.data()));
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        const std::chrono::duration<double> taken = Clock::now() - start;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != kExposedStatus)
            return -1;
        return taken.count();
    }

    const char* path() const { return m_path; }

private:
    const char* m_path;
    std::vector<char*> m_environment;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_FirstWindowAgainstMinimalDialog(benchmark::State& state)
{
    const testsupport::TempDir config;
    const std::vector<std::string> environment = ChildEnvironment(config.path());
    const TimedProgram program(SLOTWEAVE_PROGRAM, environment);
    const TimedProgram dialog(SLOTWEAVE_MINIMAL_DIALOG, environment);
    // The first start makes the settings file; the page cache holds both programs afterwards.
    for (const TimedProgram* warm : {&program, &dialog}) {
        if (warm->run() < 0) {
            state.SkipWithError((std::string(warm->path()) + " showed no window").c_str());
            return;
        }
    }
    std::vector<double> programTimes;
    std::vector<double> dialogTimes;
    std::vector<double> ratios;
    for (auto _ : state) {
        const double programTime = program.run();
        const double dialogTime = dialog.run();
        if (programTime < 0 || dialogTime < 0) {
            state.SkipWithError("a timed process showed no window");
            return;
        }
        state.SetIterationTime(programTime);
        programTimes.push_back(programTime);
        dialogTimes.push_back(dialogTime);
        ratios.push_back(programTime / dialogTime);
    }
    state.counters["program_ms"] = Median(programTimes) * 1e3;
    state.counters["dialog_ms"] = Median(dialogTimes) * 1e3;
    state.counters["ratio"] = Median(ratios);
}

BENCHMARK(BM_FirstWindowAgainstMinimalDialog)
    ->UseManualTime()
    ->Iterations(kPairsPerRepetition)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
