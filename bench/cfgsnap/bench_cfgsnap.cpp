// SPDX-License-Identifier: GPL-2.0-or-later
// Reading every record of a saved bus with a few thousand functions through the real device
// path: the service manager loads CFGSNAP.sys, the device is opened and asked for one record
// after the other, as the startup sequence does.

#include "bench/cfgsnap/dump_generator.h"
#include "cfgsnap/cfgsnap_ioctl.h"
#include "cfgsnap/dump_parser.h"
#include "platform/file_api.h"
#include "platform/last_error.h"
#include "platform/service_manager.h"
#include "platform/service_manager_testing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

using namespace win32;

std::string DriverPath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "CFGSNAP.sys").string();
}

// A saved bus of `functions` functions, written once into a folder of its own.
class BenchDump {
public:
    explicit BenchDump(std::size_t functions)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "cfgsnap-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            m_folder = pattern;
            m_path = (m_folder / "bus.txt").string();
            m_ok = cfgsnapbench::WriteDump(m_path, functions);
        }
    }
    ~BenchDump()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    bool ok() const { return m_ok; }
    // Names this saved bus in CFGSNAP_DUMP, for the driver's next first request.
    void select() const { setenv("CFGSNAP_DUMP", m_path.c_str(), 1); }

private:
    std::filesystem::path m_folder;
    std::string m_path;
    bool m_ok = false;
};

// One saved bus per size, made when a benchmark first asks for it.
const BenchDump& Dump(std::size_t functions)
{
    static std::map<std::size_t, std::unique_ptr<BenchDump>> dumps;
    auto& dump = dumps[functions];
    if (!dump)
        dump = std::make_unique<BenchDump>(functions);
    dump->select();
    return *dump;
}

std::size_t ReadAllRecords(HANDLE device)
{
    std::array<unsigned char, sizeof(cfgsnap::ScanRecord)> record{};
    DWORD returned = 0;
    std::size_t count = 0;
    DWORD code = cfgsnap::IOCTL_SCAN_FIRST;
    for (;;) {
        std::fill(record.begin() + cfgsnap::kRecordDeviceSpecificBegin,
                  record.begin() + cfgsnap::kRecordDeviceSpecificEnd, 0);
        if (!DeviceIoControl(device, code, nullptr, 0, record.data(), record.size(), &returned, nullptr))
            return count;
        benchmark::DoNotOptimize(record.data());
        ++count;
        code = cfgsnap::IOCTL_SCAN_NEXT;
    }
}

HANDLE OpenDevice()
{
    return CreateFileA(cfgsnap::kDevicePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The whole run of the startup sequence's driver steps: install, start, open, read every
// record, close, stop, remove.
void BM_DriverLifeCycleAndScan(benchmark::State& state)
{
    const auto functions = static_cast<std::size_t>(state.range(0));
    if (!Dump(functions).ok()) {
        state.SkipWithError("cannot write the saved bus");
        return;
    }
    const std::string image = DriverPath();
    std::size_t records = 0;
    for (auto _ : state) {
        SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        SC_HANDLE service = CreateServiceA(manager, "CFGSNAP", "CFGSNAP", SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                           SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr,
                                           nullptr, nullptr, nullptr);
        StartServiceA(service, 0, nullptr);
        const HANDLE device = OpenDevice();
        records = ReadAllRecords(device);
        CloseHandle(device);
        SERVICE_STATUS status{};
        ControlService(service, SERVICE_CONTROL_STOP, &status);
        DeleteService(service);
        CloseServiceHandle(service);
        CloseServiceHandle(manager);
        if (records != functions) {
            state.SkipWithError("the driver did not deliver every function");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
}
BENCHMARK(BM_DriverLifeCycleAndScan)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);

// Only the scan, with the driver already running and its device open.
void BM_ScanOnly(benchmark::State& state)
{
    if (!Dump(static_cast<std::size_t>(state.range(0))).ok()) {
        state.SkipWithError("cannot write the saved bus");
        return;
    }
    win32::testing::ResetServiceManager();
    const std::string image = DriverPath();
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE service =
        CreateServiceA(manager, "CFGSNAP", "CFGSNAP", SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START,
                       SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!StartServiceA(service, 0, nullptr)) {
        state.SkipWithError("CFGSNAP.sys does not start");
        return;
    }
    const HANDLE device = OpenDevice();
    std::size_t records = 0;
    for (auto _ : state)
        records = ReadAllRecords(device);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
    CloseHandle(device);
    win32::testing::ResetServiceManager();
}
BENCHMARK(BM_ScanOnly)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);

// The saved-bus reader alone on a file of nothing but empty lines (one that once held the window
// for 25 seconds a gigabyte), fed in the 64 KiB pieces the driver reads.
void BM_ParseEmptyLines(benchmark::State& state)
{
    const std::string lines(static_cast<std::size_t>(state.range(0)) << 20, '\n');
    constexpr std::size_t kPiece = 64 * 1024;
    for (auto _ : state) {
        cfgsnap::DumpParser parser;
        for (std::size_t at = 0; at < lines.size(); at += kPiece)
            parser.feed(std::string_view(lines).substr(at, kPiece));
        benchmark::DoNotOptimize(parser.finish());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}
BENCHMARK(BM_ParseEmptyLines)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
