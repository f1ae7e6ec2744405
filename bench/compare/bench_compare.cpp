// SPDX-License-Identifier: GPL-2.0-or-later
// Two buses of 16384 functions compared (the aim: at most 0.3 s). The functions are the real
// ones of a saved bus of PCI Express functions with their extended lists, repeated over a
// whole domain's addresses: equal buses cost a comparison of bytes; buses whose every function
// differs cost walking both sides' lists and making the registers whose bytes differ.

#include "cfgsnap/dump_file.h"
#include "compare/bus_compare.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr std::size_t kFunctions = 16384;
constexpr std::uint32_t kDevices = 32;
constexpr std::uint32_t kFunctionsPerDevice = 8;

std::vector<compare::BusFunction> MakeBus()
{
    const std::string path = std::string(SLOTWEAVE_TEST_DATA_DIR) + "/decode_bus.txt";
    const cfgsnap::DumpFile dump = cfgsnap::ReadDumpFile(path.c_str());
    std::vector<std::vector<std::uint8_t>> spaces;
    auto extended = dump.extended.begin();
    for (std::size_t i = 0; i < dump.records.size(); ++i) {
        const cfgsnap::ScanRecord& record = dump.records[i];
        std::vector<std::uint8_t> bytes(record.configSpace, record.configSpace + dump.configBytes[i]);
        if (extended != dump.extended.end() && extended->record == i) {
            bytes.insert(bytes.end(), extended->bytes.begin(), extended->bytes.end());
            ++extended;
        }
        spaces.push_back(std::move(bytes));
    }
    std::vector<compare::BusFunction> bus(kFunctions);
    for (std::size_t i = 0; i < kFunctions && !spaces.empty(); ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        bus[i].address = {0, n / (kDevices * kFunctionsPerDevice), n / kFunctionsPerDevice % kDevices,
                          n % kFunctionsPerDevice};
        bus[i].bytes = spaces[i % spaces.size()];
    }
    return bus;
}

void BM_CompareEqualBuses(benchmark::State& state)
{
    const std::vector<compare::BusFunction> a = MakeBus();
    const std::vector<compare::BusFunction> b = a;
    for (auto _ : state)
        benchmark::DoNotOptimize(compare::CompareBuses(a, b));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kFunctions));
}
BENCHMARK(BM_CompareEqualBuses)->Unit(benchmark::kMillisecond);

// Bus Master cleared on every function: each one decoded on both sides, one change each.
void BM_CompareEveryFunctionChanged(benchmark::State& state)
{
    const std::vector<compare::BusFunction> a = MakeBus();
    std::vector<compare::BusFunction> b = a;
    constexpr std::size_t kCommand = 0x04;
    constexpr std::uint8_t kBusMaster = 0x04;
    for (compare::BusFunction& function : b)
        function.bytes[kCommand] ^= kBusMaster;
    for (auto _ : state)
        benchmark::DoNotOptimize(compare::CompareBuses(a, b));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kFunctions));
}
BENCHMARK(BM_CompareEveryFunctionChanged)->Unit(benchmark::kMillisecond);

// The last byte of every function changed: for the PCI Express functions, a byte of their
// extended space, past every structure of the lists that lead there.
void BM_CompareEveryLastByteChanged(benchmark::State& state)
{
    const std::vector<compare::BusFunction> a = MakeBus();
    std::vector<compare::BusFunction> b = a;
    for (compare::BusFunction& function : b)
        function.bytes.back() ^= 0x01;
    for (auto _ : state)
        benchmark::DoNotOptimize(compare::CompareBuses(a, b));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kFunctions));
}
BENCHMARK(BM_CompareEveryLastByteChanged)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
