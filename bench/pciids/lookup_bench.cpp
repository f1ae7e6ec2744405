// SPDX-License-Identifier: GPL-2.0-or-later
// Worst cases of the linear scans: a key found only in the last row, and a key found nowhere.

#include "pciids/pci_tables.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_LookupVendorLastRow(benchmark::State& state)
{
    std::string shortName;
    std::string fullName;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pciids::LookupVendor(0xFFFF, shortName, fullName));
        benchmark::DoNotOptimize(fullName.data());
    }
}
BENCHMARK(BM_LookupVendorLastRow);

void BM_LookupVendorMiss(benchmark::State& state)
{
    std::string shortName;
    std::string fullName;
    for (auto _ : state)
        benchmark::DoNotOptimize(pciids::LookupVendor(0x0000, shortName, fullName));
}
BENCHMARK(BM_LookupVendorMiss);

void BM_LookupDeviceLastRow(benchmark::State& state)
{
    std::string chipName;
    std::string description;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pciids::LookupDevice(0xFFFF, 0x0140, chipName, description));
        benchmark::DoNotOptimize(chipName.data());
    }
}
BENCHMARK(BM_LookupDeviceLastRow);

void BM_LookupDeviceMiss(benchmark::State& state)
{
    std::string chipName;
    std::string description;
    for (auto _ : state)
        benchmark::DoNotOptimize(pciids::LookupDevice(0xFFFF, 0xFFFF, chipName, description));
}
BENCHMARK(BM_LookupDeviceMiss);

} // namespace

BENCHMARK_MAIN();
