// SPDX-License-Identifier: GPL-2.0-or-later
#include "cfgsnap/cfgsnap_ioctl.h"
#include "platform/file_api.h"
#include "platform/last_error.h"
#include "platform/service_manager.h"
#include "platform/service_manager_testing.h"
#include "platform/win32_errors.h"
#include "tests/cfgsnap/dump_oracle.h"
#include "tests/platform/unprivileged.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace {

using namespace win32;
namespace seams = win32::testing;

std::string Fixture(const std::string& name)
{
    return std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/" + name;
}

using RawRecord = std::array<unsigned char, sizeof(cfgsnap::ScanRecord)>;

std::uint32_t Le32(const unsigned char* at)
{
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

struct Scan {
    std::vector<RawRecord> records;
    DWORD firstError = 0; // set when the first request failed
};

// The driver installed as the service "CFGSNAP" from the real CFGSNAP.sys, as the startup
// dialog installs it.
class CfgsnapDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        seams::ResetServiceManager();
        m_manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(m_manager, nullptr);
        // A copy of its own: a running service holds its image, and other test processes check
        // the built driver with an exclusive open meanwhile.
        const std::string image = (m_folder / "CFGSNAP.sys").string();
        std::filesystem::copy_file(testsupport::BinDir() / "CFGSNAP.sys", image);
        // A test that reads as an ordinary user starts the service again from this folder.
        std::filesystem::permissions(m_folder.path(),
                                     std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
        m_service = CreateServiceA(m_manager, "CFGSNAP", "CFGSNAP", SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                   SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_service, nullptr) << GetLastError();
        ASSERT_TRUE(StartServiceA(m_service, 0, nullptr)) << GetLastError();
    }

    void TearDown() override { seams::ResetServiceManager(); }

    static HANDLE openDevice()
    {
        return CreateFileA(cfgsnap::kDevicePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    }

    // Reads the bus as the startup sequence does: device-specific bytes cleared before each
    // request, records taken in the order they come, the byte count never read.
    static Scan readAll(HANDLE device)
    {
        Scan scan;
        RawRecord buffer{};
        DWORD returned = 0;
        DWORD code = cfgsnap::IOCTL_SCAN_FIRST;
        for (;;) {
            std::fill(buffer.begin() + cfgsnap::kRecordDeviceSpecificBegin,
                      buffer.begin() + cfgsnap::kRecordDeviceSpecificEnd, 0);
            if (!DeviceIoControl(device, code, nullptr, 0, buffer.data(), buffer.size(), &returned, nullptr)) {
                if (code == cfgsnap::IOCTL_SCAN_FIRST)
                    scan.firstError = GetLastError();
                return scan;
            }
            scan.records.push_back(buffer);
            code = cfgsnap::IOCTL_SCAN_NEXT;
        }
    }

    // The driver runs in a host process that takes its environment when the service starts:
    // a test that names a dump starts the service again.
    void restart()
    {
        EXPECT_TRUE(stop(m_service)) << GetLastError();
        EXPECT_TRUE(StartServiceA(m_service, 0, nullptr)) << GetLastError();
    }

    Scan readDump(const std::string& path)
    {
        testsupport::ScopedEnv dump("CFGSNAP_DUMP", path);
        restart();
        const HANDLE device = openDevice();
        EXPECT_NE(device, INVALID_HANDLE_VALUE);
        Scan scan = readAll(device);
        EXPECT_TRUE(CloseHandle(device));
        return scan;
    }

    static BOOL stop(SC_HANDLE service)
    {
        SERVICE_STATUS status{};
        return ControlService(service, SERVICE_CONTROL_STOP, &status);
    }

    testsupport::TempDir m_folder;
    SC_HANDLE m_manager = nullptr;
    SC_HANDLE m_service = nullptr;
};

// Compares what the driver delivered with the fixture read by the oracle: the functions in
// ascending domain, bus, device, function order, each record with its slot number at offset 0,
// the 256 bytes from offset 4 and the bus number at offset 260.
void ExpectRecordsOfDump(const Scan& scan, const std::string& fixture)
{
    std::vector<cfgsnaptest::DumpFunction> expected = cfgsnaptest::ReadDump(fixture);
    ASSERT_FALSE(expected.empty());
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        return std::tie(a.domain, a.bus, a.device, a.function) < std::tie(b.domain, b.bus, b.device, b.function);
    });
    ASSERT_EQ(scan.firstError, 0u);
    ASSERT_EQ(scan.records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const RawRecord& record = scan.records[i];
        const cfgsnaptest::DumpFunction& function = expected[i];
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(Le32(record.data()), function.device | (function.function << 5));
        EXPECT_EQ(Le32(record.data() + 260), function.domain * 256 + function.bus);
        EXPECT_EQ(std::memcmp(record.data() + 4, function.config.data(), 256), 0);
    }
}

TEST_F(CfgsnapDriver, ServesEveryFunctionOfADumpInAscendingOrderWithAllItsBytes)
{
    const Scan scan = readDump(Fixture("cfgsnap_bus.txt"));
    ExpectRecordsOfDump(scan, Fixture("cfgsnap_bus.txt"));

    // The fixture lists its functions out of order; spot checks that do not rely on the oracle.
    ASSERT_EQ(scan.records.size(), 7u);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> addresses = {
        {0, 0x00}, {0, 0x01}, {0, 0x1f}, {0, 0x1f | (3 << 5)}, {2, 0x00}, {2, 0x00 | (1 << 5)}, {256, 0x02}};
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        EXPECT_EQ(Le32(scan.records[i].data() + 260), addresses[i].first) << i;
        EXPECT_EQ(Le32(scan.records[i].data()), addresses[i].second) << i;
    }
    const RawRecord& hostBridge = scan.records[0];
    EXPECT_EQ(Le32(hostBridge.data() + 4), 0x12378086u);
    EXPECT_EQ(hostBridge[4 + 0x40], 0x73) << "first device-specific byte";
    EXPECT_EQ(hostBridge[4 + 0xff], 0x2e) << "last device-specific byte";
    const RawRecord& domainOne = scan.records[6];
    EXPECT_EQ(Le32(domainOne.data() + 4), 0x10411af4u);
}

TEST_F(CfgsnapDriver, AHeaderOnlyDumpLeavesTheDeviceSpecificBytesZero)
{
    const Scan scan = readDump(Fixture("cfgsnap_header_only.txt"));
    ExpectRecordsOfDump(scan, Fixture("cfgsnap_header_only.txt"));
    for (const RawRecord& record : scan.records) {
        EXPECT_NE(Le32(record.data() + 4), 0u) << "the header is there";
        EXPECT_TRUE(std::all_of(record.begin() + cfgsnap::kRecordDeviceSpecificBegin,
                                record.begin() + cfgsnap::kRecordDeviceSpecificEnd, [](auto b) { return b == 0; }));
    }
}

// The count says how much of each record was read: 68 for a function whose header alone is
// known, 264 for a whole one; the record still arrives whole, so a function's bus number is its
// own even after a header-only function on another bus.
TEST_F(CfgsnapDriver, TheByteCountTellsHowMuchOfEachRecordWasRead)
{
    const std::string header = "00: 86 80 37 12 07 01 10 00 02 00 00 06 10 00 00 00\n"
                               "10: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
                               "20: 00 00 00 00 00 00 00 00 00 00 00 00 f4 1a 00 11\n"
                               "30: 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00\n";
    std::string whole = header;
    for (int line = 4; line < 16; ++line) {
        char offset[8];
        std::snprintf(offset, sizeof offset, "%x0:", line);
        whole += offset;
        for (int i = 0; i < 16; ++i)
            whole += " 5a";
        whole += "\n";
    }
    testsupport::TempDir folder;
    const std::string path = (folder / "mixed.txt").string();
    std::ofstream(path) << "00:00.0 Host bridge\n"
                        << header << "\n02:00.0 Bridge\n"
                        << header << "\n03:00.0 Bridge\n"
                        << whole;

    testsupport::ScopedEnv dump("CFGSNAP_DUMP", path);
    restart();
    const HANDLE device = openDevice();
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    cfgsnap::ScanRecord record{};
    std::vector<std::pair<DWORD, std::uint32_t>> counts; // returned count, bus number
    DWORD returned = 0;
    for (DWORD code = cfgsnap::IOCTL_SCAN_FIRST;
         DeviceIoControl(device, code, nullptr, 0, &record, sizeof record, &returned, nullptr);
         code = cfgsnap::IOCTL_SCAN_NEXT)
        counts.emplace_back(returned, record.busNumber);
    EXPECT_TRUE(CloseHandle(device));
    EXPECT_EQ(counts, (std::vector<std::pair<DWORD, std::uint32_t>>{{68, 0}, {68, 2}, {264, 3}}));
}

TEST_F(CfgsnapDriver, AnExtendedDumpGivesTheFirst256Bytes)
{
    const Scan scan = readDump(Fixture("cfgsnap_extended.txt"));
    ExpectRecordsOfDump(scan, Fixture("cfgsnap_extended.txt"));
    ASSERT_EQ(scan.records.size(), 1u);
    EXPECT_EQ(Le32(scan.records[0].data() + 260), 3u);
}

struct BadDumpCase {
    const char* name;
    std::string path;
    DWORD expectedError;
};

class CfgsnapBadDump : public CfgsnapDriver, public ::testing::WithParamInterface<BadDumpCase> {};

TEST_P(CfgsnapBadDump, TheFirstRequestFailsWithAFittingCode)
{
    const Scan scan = readDump(GetParam().path);
    EXPECT_TRUE(scan.records.empty());
    EXPECT_EQ(scan.firstError, GetParam().expectedError);
    // Nothing is left half-read: the device still closes and the driver stops.
    EXPECT_TRUE(stop(m_service));
}

INSTANTIATE_TEST_SUITE_P(
    Dumps, CfgsnapBadDump,
    ::testing::Values(BadDumpCase{"MissingFile", Fixture("no_such_dump.txt"), ERROR_FILE_NOT_FOUND},
                      BadDumpCase{"MissingFolder", Fixture("no_such_folder/dump.txt"), ERROR_PATH_NOT_FOUND},
                      BadDumpCase{"Folder", Fixture(""), ERROR_DIRECTORY},
                      BadDumpCase{"MalformedHexLine", Fixture("cfgsnap_malformed.txt"), ERROR_INVALID_DATA},
                      BadDumpCase{"BinaryFile", (testsupport::BinDir() / "CFGSNAP.sys").string(), ERROR_INVALID_DATA},
                      BadDumpCase{"NoFunctions", Fixture("cfgsnap_no_functions.txt"), ERROR_NO_MORE_ITEMS}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CfgsnapDriver, AnUnreadableDumpIsAccessDenied)
{
    testsupport::TempDir folder;
    const std::string path = (folder / "locked.txt").string();
    std::filesystem::copy_file(Fixture("cfgsnap_bus.txt"), path);
    std::filesystem::permissions(path, std::filesystem::perms::none);
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_read |
                                                    std::filesystem::perms::others_exec);
    const int error = platformtest::RunUnprivileged([&] { return static_cast<int>(readDump(path).firstError); });
    EXPECT_EQ(error, static_cast<int>(ERROR_ACCESS_DENIED));
}

TEST_F(CfgsnapDriver, RequestsOtherThanTheTwoScansAndShortBuffersFail)
{
    testsupport::ScopedEnv dump("CFGSNAP_DUMP", Fixture("cfgsnap_bus.txt"));
    restart();
    const HANDLE device = openDevice();
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    RawRecord buffer{};
    DWORD returned = 0;

    SetLastError(0);
    EXPECT_FALSE(
        DeviceIoControl(device, cfgsnap::IOCTL_SCAN_NEXT, nullptr, 0, buffer.data(), buffer.size(), &returned, nullptr))
        << "a next request before the first one finds nothing";
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    for (std::uint32_t code : {0xA410EC40u, 0xA410EC4Cu, 0u}) {
        SetLastError(0);
        EXPECT_FALSE(DeviceIoControl(device, code, nullptr, 0, buffer.data(), buffer.size(), &returned, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION) << code;
    }
    SetLastError(0);
    EXPECT_FALSE(DeviceIoControl(device, cfgsnap::IOCTL_SCAN_FIRST, nullptr, 0, buffer.data(), buffer.size() - 1,
                                 &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // A short buffer on the next request does not skip a function.
    ASSERT_TRUE(DeviceIoControl(device, cfgsnap::IOCTL_SCAN_FIRST, nullptr, 0, buffer.data(), buffer.size(), &returned,
                                nullptr));
    EXPECT_EQ(returned, sizeof(cfgsnap::ScanRecord));
    SetLastError(0);
    EXPECT_FALSE(DeviceIoControl(device, cfgsnap::IOCTL_SCAN_NEXT, nullptr, 0, buffer.data(), 100, &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_TRUE(DeviceIoControl(device, cfgsnap::IOCTL_SCAN_NEXT, nullptr, 0, buffer.data(), buffer.size(), &returned,
                                nullptr));
    EXPECT_EQ(Le32(buffer.data()), 0x01u) << "the second function, 0:1:0";
    EXPECT_TRUE(CloseHandle(device));
}

TEST_F(CfgsnapDriver, EachFirstRequestStartsTheEnumerationAgain)
{
    testsupport::ScopedEnv dump("CFGSNAP_DUMP", Fixture("cfgsnap_bus.txt"));
    restart();
    const HANDLE device = openDevice();
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    const Scan first = readAll(device);
    const Scan second = readAll(device);
    EXPECT_EQ(first.records.size(), 7u);
    EXPECT_EQ(first.records, second.records);
    EXPECT_TRUE(CloseHandle(device));
}

TEST_F(CfgsnapDriver, StopIsRefusedWhileTheDeviceIsOpenAndTheServiceGoesAfterwards)
{
    testsupport::ScopedEnv dump("CFGSNAP_DUMP", Fixture("cfgsnap_bus.txt"));
    restart();
    const HANDLE device = openDevice();
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    EXPECT_EQ(readAll(device).records.size(), 7u);
    SetLastError(0);
    EXPECT_FALSE(stop(m_service));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_CANNOT_ACCEPT_CTRL);

    EXPECT_TRUE(CloseHandle(device));
    EXPECT_TRUE(stop(m_service));
    EXPECT_TRUE(DeleteService(m_service));
    EXPECT_TRUE(CloseServiceHandle(m_service));
    EXPECT_TRUE(CloseServiceHandle(m_manager));
    EXPECT_TRUE(seams::InstalledServices().empty());
    EXPECT_EQ(seams::OpenServiceHandleCount(), 0u);
    EXPECT_EQ(seams::OpenFileHandleCount(), 0u);
}

TEST_F(CfgsnapDriver, ARestartedDriverHasNoEnumerationLeftFromBefore)
{
    testsupport::ScopedEnv dump("CFGSNAP_DUMP", Fixture("cfgsnap_bus.txt"));
    restart();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const HANDLE device = openDevice();
        ASSERT_NE(device, INVALID_HANDLE_VALUE);
        RawRecord buffer{};
        DWORD returned = 0;
        SetLastError(0);
        EXPECT_FALSE(DeviceIoControl(device, cfgsnap::IOCTL_SCAN_NEXT, nullptr, 0, buffer.data(), buffer.size(),
                                     &returned, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
        // Leave the enumeration half-way, then stop and start the service.
        ASSERT_TRUE(DeviceIoControl(device, cfgsnap::IOCTL_SCAN_FIRST, nullptr, 0, buffer.data(), buffer.size(),
                                    &returned, nullptr));
        EXPECT_TRUE(CloseHandle(device));
        ASSERT_TRUE(stop(m_service));
        ASSERT_TRUE(StartServiceA(m_service, 0, nullptr));
    }
}

// The live bus through sysfs, whatever this machine has: one record per function listed in
// /sys/bus/pci/devices, ascending, each with the header the kernel shows.
TEST_F(CfgsnapDriver, ReadsTheLiveBusInAscendingOrder)
{
    const std::filesystem::path devices = "/sys/bus/pci/devices";
    std::error_code error;
    std::vector<std::filesystem::path> functions;
    for (const auto& entry : std::filesystem::directory_iterator(devices, error))
        functions.push_back(entry.path());
    if (functions.empty())
        GTEST_SKIP() << "this machine shows no PCI bus";
    std::sort(functions.begin(), functions.end());

    unsetenv("CFGSNAP_DUMP");
    const HANDLE device = openDevice();
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    const Scan scan = readAll(device);
    EXPECT_TRUE(CloseHandle(device));
    ASSERT_EQ(scan.firstError, 0u);
    ASSERT_EQ(scan.records.size(), functions.size());

    for (std::size_t i = 0; i < functions.size(); ++i) {
        const std::string name = functions[i].filename().string(); // dddd:bb:dd.f
        SCOPED_TRACE(name);
        const unsigned domain = std::stoul(name.substr(0, 4), nullptr, 16);
        const unsigned bus = std::stoul(name.substr(5, 2), nullptr, 16);
        const unsigned dev = std::stoul(name.substr(8, 2), nullptr, 16);
        const unsigned fn = std::stoul(name.substr(11, 1), nullptr, 16);
        const RawRecord& record = scan.records[i];
        EXPECT_EQ(Le32(record.data()), dev | (fn << 5));
        EXPECT_EQ(Le32(record.data() + 260), domain * 256 + bus);

        std::ifstream config(functions[i] / "config", std::ios::binary);
        std::array<char, 256> bytes{};
        config.read(bytes.data(), bytes.size());
        const std::size_t readable = static_cast<std::size_t>(config.gcount());
        ASSERT_GE(readable, 64u);
        EXPECT_EQ(std::memcmp(record.data() + 4, bytes.data(), 64), 0) << "the header";
        if (readable >= 256)
            EXPECT_EQ(std::memcmp(record.data() + 4 + 64, bytes.data() + 64, 192), 0) << "device-specific bytes";
        else
            EXPECT_TRUE(std::all_of(record.begin() + cfgsnap::kRecordDeviceSpecificBegin,
                                    record.begin() + cfgsnap::kRecordDeviceSpecificEnd, [](auto b) { return b == 0; }))
                << "what this user may not read stays zero";
    }
}

} // namespace
