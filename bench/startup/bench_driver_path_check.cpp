// SPDX-License-Identifier: GPL-2.0-or-later
// The driver-path check that runs on every keystroke in the path edit, on a real driver image,
// with more and more other processes on the machine: its cost must not grow with them.

#include "startup/driver_path_check.h"

#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Processes that sleep until the benchmark is over, each with the descriptors it inherited.
class IdleProcesses {
public:
    explicit IdleProcesses(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                pause();
                _exit(0);
            }
            if (child > 0)
                m_children.push_back(child);
        }
    }
    ~IdleProcesses()
    {
        for (const pid_t child : m_children)
            kill(child, SIGKILL);
        for (const pid_t child : m_children)
            waitpid(child, nullptr, 0);
    }
    IdleProcesses(const IdleProcesses&) = delete;
    IdleProcesses& operator=(const IdleProcesses&) = delete;

private:
    std::vector<pid_t> m_children;
};

void BM_DriverFileRefusal(benchmark::State& state)
{
    const std::filesystem::path driver = testsupport::ImageFile("CFGSNAP.sys");
    if (!std::filesystem::exists(driver)) {
        state.SkipWithError("CFGSNAP.sys is not built");
        return;
    }
    const IdleProcesses others(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(startup::DriverFileRefusal(driver.string()));
    state.counters["other_processes"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_DriverFileRefusal)->Arg(0)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
