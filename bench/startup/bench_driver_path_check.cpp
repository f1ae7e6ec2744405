// SPDX-License-Identifier: GPL-2.0-or-later
// The driver-path check that runs on every keystroke in the path edit, on a real driver image,
// with more and more other processes on the machine, and beside more and more checks that hang
// on a dead mount: its cost must grow with neither.

#include "startup/driver_path_check.h"
#include "startup/driver_path_check_testing.h"
#include "startup/driver_path_check_worker.h"

#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The check of the path edit's text, through the checker that keeps it off the GUI thread,
// while checks of other paths hang (a text typed along a dead mount, one check per keystroke).
void BM_CheckBesideHungChecks(benchmark::State& state)
{
    const std::filesystem::path driver = testsupport::ImageFile("CFGSNAP.sys");
    if (!std::filesystem::exists(driver)) {
        state.SkipWithError("CFGSNAP.sys is not built");
        return;
    }
    const std::string dead = "/dead mount/";
    startup::testing::ScopedCheckGate gate(dead);
    startup::DriverPathChecker checker(startup::StagedDriverFileRefusal);
    const int hung = static_cast<int>(state.range(0));
    for (int i = 0; i < hung; ++i)
        (void)checker.check(dead + std::to_string(i) + ".sys");
    // A check that takes longer than the short wait while others hang is answered late; it is
    // not refused for good, but the user sees its answer only a moment later.
    long late = 0;
    long refused = 0;
    for (auto _ : state) {
        const startup::CheckAnswer answer = checker.check(driver.string());
        late += answer.late ? 1 : 0;
        refused += !answer.late && answer.refusal.has_value() ? 1 : 0;
    }
    if (refused > 0)
        state.SkipWithError("the driver was refused beside the hung checks");
    state.counters["hung_checks"] = static_cast<double>(hung);
    state.counters["late_share"] =
        static_cast<double>(late) / static_cast<double>(std::max<long>(1, state.iterations()));
    // The hung checks end with the gate, after the checker has gone.
}

BENCHMARK(BM_CheckBesideHungChecks)->Arg(0)->Arg(16)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
