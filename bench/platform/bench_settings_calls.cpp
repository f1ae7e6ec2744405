// SPDX-License-Identifier: GPL-2.0-or-later
// A settings read as the program makes it (open the key, read the value, close the key) on
// databases of 1 MB to 1 GB. The file is read whole the first time a process opens it; every
// later call must cost the same whatever the file's size.

#include "platform/registry.h"

#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace win32;

constexpr const char* kKey = "Software\\Orvane\\Slotweave";
constexpr const char* kValue = "CfgSnap Driver";
constexpr std::size_t kFillerValueBytes = 1 << 20;

bool Write(const std::string& key, const char* name, const std::vector<unsigned char>& data)
{
    HKEY handle = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &handle, &disposition) != 0)
        return false;
    const LONG error = RegSetValueExA(handle, name, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(handle);
    return error == 0;
}

bool ReadSetting()
{
    HKEY handle = nullptr;
    if (RegOpenKeyA(HKEY_CURRENT_USER, kKey, &handle) != 0)
        return false;
    BYTE text[256];
    DWORD size = sizeof text;
    DWORD type = 0;
    const LONG error = RegQueryValueExA(handle, kValue, nullptr, &type, text, &size);
    RegCloseKey(handle);
    return error == 0;
}

double MillisecondsOf(const std::chrono::steady_clock::duration& elapsed)
{
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

void BM_SettingsRead(benchmark::State& state)
{
    const testsupport::TempDir home;
    const testsupport::ScopedEnv config("XDG_CONFIG_HOME", home.path().string());
    const std::vector<unsigned char> filler(kFillerValueBytes, 0x5a);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        if (!Write("Software\\Filler\\" + std::to_string(i), "Data", filler)) {
            state.SkipWithError("could not fill the database");
            return;
        }
    }
    if (!Write(kKey, kValue, std::vector<unsigned char>{'C', 'F', 'G', 'S', 'N', 'A', 'P', '.', 's', 'y', 's', 0})) {
        state.SkipWithError("could not store the setting");
        return;
    }
    // A copy in the file's place is a file this process has not read yet, as at a program's start.
    const std::filesystem::path file = RegUserDatabaseFile();
    const std::filesystem::path copy = file.string() + ".copy";
    std::filesystem::copy_file(file, copy);
    std::filesystem::rename(copy, file);

    const auto before = std::chrono::steady_clock::now();
    const bool first = ReadSetting();
    const double firstCall = MillisecondsOf(std::chrono::steady_clock::now() - before);
    if (!first) {
        state.SkipWithError("the setting did not read back");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadSetting());
    state.counters["database_mb"] = static_cast<double>(std::filesystem::file_size(file)) / (1 << 20);
    state.counters["first_call_ms"] = firstCall;
}

} // namespace

BENCHMARK(BM_SettingsRead)->Arg(1)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
