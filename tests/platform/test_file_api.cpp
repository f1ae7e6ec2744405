// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/file_api.h"

#include "cfgsnap/cfgsnap_ioctl.h"
#include "platform/last_error.h"
#include "platform/service_manager_testing.h"
#include "platform/share_lock.h"
#include "platform/win32_errors.h"
#include "tests/drivers/echo_ioctl.h"
#include "tests/platform/driver_test_support.h"
#include "tests/platform/unprivileged.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace win32;
namespace seams = win32::testing;
using platformtest::FileHandle;
using platformtest::OpenExclusive;

constexpr DWORD CREATE_ALWAYS = 2;

HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition)
{
    return CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// How another process holds a file: as a program that merely reads it, or as one of
// Slotweave's own openers.
enum class HoldKind { PlainReader, OpenWithoutSharing, OpenSharingReading, ServiceHold };

// A forked process that holds `path` until it is told to let go.
class OtherHolder {
public:
    OtherHolder(const std::string& path, HoldKind kind)
    {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(m_release), 0);
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            close(m_release[1]);
            bool held = false;
            switch (kind) {
            case HoldKind::PlainReader:
                held = open(path.c_str(), O_RDONLY) >= 0;
                break;
            case HoldKind::OpenWithoutSharing:
            case HoldKind::OpenSharingReading:
                held =
                    CreateFileA(path.c_str(), GENERIC_READ, kind == HoldKind::OpenWithoutSharing ? 0 : FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr) != INVALID_HANDLE_VALUE;
                break;
            case HoldKind::ServiceHold: {
                auto hold = platform::FileHold::Take(path.c_str());
                held = hold.ok();
                char byte = held ? 'y' : 'n';
                (void)!write(ready[1], &byte, 1);
                (void)!read(m_release[0], &byte, 1);
                _exit(0);
            }
            }
            char byte = held ? 'y' : 'n';
            (void)!write(ready[1], &byte, 1);
            (void)!read(m_release[0], &byte, 1);
            _exit(0);
        }
        close(ready[1]);
        close(m_release[0]);
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        EXPECT_EQ(byte, 'y');
        close(ready[0]);
    }

    ~OtherHolder() { letGo(); }

    void letGo()
    {
        if (m_pid <= 0)
            return;
        close(m_release[1]);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release[2] = {-1, -1};
};

class FileApi : public platformtest::ServiceTest {
protected:
    testsupport::TempDir m_folder;
};

struct OpenCase {
    const char* name;
    std::function<std::string(const testsupport::TempDir& folder)> path;
    DWORD access;
    DWORD disposition;
    DWORD expectedError; // 0: the open succeeds
};

class FileApiOpen : public FileApi, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(FileApiOpen, OpensExistingFilesForReadingOnly)
{
    WriteText(m_folder / "present.txt", "text");
    std::filesystem::create_directory(m_folder / "folder");
    const std::string path = GetParam().path(m_folder);
    SetLastError(0);
    FileHandle file(Open(path, GetParam().access, 0, GetParam().disposition));
    if (GetParam().expectedError == 0) {
        EXPECT_TRUE(file.valid()) << GetLastError();
    } else {
        EXPECT_FALSE(file.valid());
        EXPECT_EQ(GetLastError(), GetParam().expectedError);
    }
    file.close();
    EXPECT_EQ(seams::OpenFileHandleCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FileApiOpen,
    ::testing::Values(OpenCase{"Present", [](const auto& f) { return (f / "present.txt").string(); }, GENERIC_READ,
                               OPEN_EXISTING, 0},
                      OpenCase{"Missing", [](const auto& f) { return (f / "missing.txt").string(); }, GENERIC_READ,
                               OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
                      OpenCase{"MissingFolder", [](const auto& f) { return (f / "nowhere/missing.txt").string(); },
                               GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
                      OpenCase{"FileAsFolder", [](const auto& f) { return (f / "present.txt/inner.txt").string(); },
                               GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
                      OpenCase{"Folder", [](const auto& f) { return (f / "folder").string(); }, GENERIC_READ,
                               OPEN_EXISTING, ERROR_ACCESS_DENIED},
                      OpenCase{"EmptyPath", [](const auto&) { return std::string(); }, GENERIC_READ, OPEN_EXISTING,
                               ERROR_PATH_NOT_FOUND},
                      OpenCase{"NameTooLong", [](const auto& f) { return (f / std::string(300, 'n')).string(); },
                               GENERIC_READ, OPEN_EXISTING, ERROR_FILENAME_EXCED_RANGE},
                      OpenCase{"WriteAccess", [](const auto& f) { return (f / "present.txt").string(); },
                               GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, ERROR_NOT_SUPPORTED},
                      OpenCase{"CreateAlways", [](const auto& f) { return (f / "present.txt").string(); }, GENERIC_READ,
                               CREATE_ALWAYS, ERROR_NOT_SUPPORTED},
                      OpenCase{"NoDisposition", [](const auto& f) { return (f / "present.txt").string(); },
                               GENERIC_READ, 0, ERROR_INVALID_PARAMETER}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileApi, NullNameIsAMissingPath)
{
    SetLastError(0);
    EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileApi, AnUnreadableFileIsAccessDenied)
{
    const std::string path = (m_folder / "secret.txt").string();
    WriteText(path, "secret");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    ASSERT_EQ(chmod(m_folder.path().c_str(), 0755), 0);
    const int error = platformtest::RunUnprivileged([&] {
        const HANDLE file = OpenExclusive(path);
        return file == INVALID_HANDLE_VALUE ? static_cast<int>(GetLastError()) : 0;
    });
    EXPECT_EQ(error, static_cast<int>(ERROR_ACCESS_DENIED));
}

struct HolderCase {
    const char* name;
    HoldKind kind;
    DWORD exclusiveError; // 0: our open succeeds
    DWORD sharingError;
};

class FileApiOtherHolder : public FileApi, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(FileApiOtherHolder, OnlySlotweavesOwnOpenersCount)
{
    const std::string path = (m_folder / "held.txt").string();
    WriteText(path, "held");
    OtherHolder holder(path, GetParam().kind);

    SetLastError(0);
    FileHandle exclusive(OpenExclusive(path));
    EXPECT_EQ(exclusive.valid(), GetParam().exclusiveError == 0);
    if (GetParam().exclusiveError != 0) {
        EXPECT_EQ(GetLastError(), GetParam().exclusiveError);
    }
    exclusive.close();
    SetLastError(0);
    FileHandle sharing(Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    EXPECT_EQ(sharing.valid(), GetParam().sharingError == 0);
    if (GetParam().sharingError != 0) {
        EXPECT_EQ(GetLastError(), GetParam().sharingError);
    }
    sharing.close();

    holder.letGo();
    FileHandle afterwards(OpenExclusive(path));
    EXPECT_TRUE(afterwards.valid()) << GetLastError();
}

INSTANTIATE_TEST_SUITE_P(Holders, FileApiOtherHolder,
                         ::testing::Values(
                             // The dynamic loader, a compiler or a backup reading the file for a moment.
                             HolderCase{"ProgramThatReadsIt", HoldKind::PlainReader, 0, 0},
                             HolderCase{"SlotweaveWithoutSharing", HoldKind::OpenWithoutSharing,
                                        ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION},
                             HolderCase{"SlotweaveSharingReading", HoldKind::OpenSharingReading,
                                        ERROR_SHARING_VIOLATION, 0},
                             HolderCase{"InstalledServicesImage", HoldKind::ServiceHold, ERROR_SHARING_VIOLATION, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileApi, OpensOfThisProcessCountAsOpensOfAnother)
{
    const std::string path = (m_folder / "own.txt").string();
    WriteText(path, "own");
    {
        std::ifstream reader(path);
        ASSERT_TRUE(reader.is_open());
        EXPECT_TRUE(FileHandle(OpenExclusive(path)).valid()) << "a plain reader does not count, here either";
    }
    {
        FileHandle first(OpenExclusive(path));
        ASSERT_TRUE(first.valid());
        SetLastError(0);
        EXPECT_FALSE(FileHandle(Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING)).valid())
            << "the first handle denies sharing";
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    {
        FileHandle first(Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
        FileHandle second(Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
        EXPECT_TRUE(first.valid());
        EXPECT_TRUE(second.valid());
        SetLastError(0);
        EXPECT_FALSE(FileHandle(OpenExclusive(path)).valid()) << "two handles share reading";
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    {
        auto hold = platform::FileHold::Take(path.c_str());
        ASSERT_TRUE(hold.ok()) << hold.error();
        SetLastError(0);
        EXPECT_FALSE(FileHandle(OpenExclusive(path)).valid()) << "a service's hold on its image";
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        EXPECT_TRUE(FileHandle(Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING)).valid());
    }
    EXPECT_TRUE(FileHandle(OpenExclusive(path)).valid());
}

TEST_F(FileApi, AHoldWaitsBrieflyForAnExclusiveOpenerAndThenFails)
{
    const std::string path = (m_folder / "image.sys").string();
    WriteText(path, "image");
    FileHandle exclusive(OpenExclusive(path));
    ASSERT_TRUE(exclusive.valid());
    auto refused = platform::FileHold::Take(path.c_str(), std::chrono::milliseconds(20));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), ERROR_SHARING_VIOLATION);
    exclusive.close();
    auto taken = platform::FileHold::Take(path.c_str(), std::chrono::milliseconds(20));
    ASSERT_TRUE(taken.ok()) << taken.error();
    char byte = 0;
    EXPECT_EQ(pread(taken.value().fd(), &byte, 1, 0), 1) << "the held file is open for reading";
    EXPECT_EQ(byte, 'i');
    auto missing = platform::FileHold::Take((m_folder / "none.sys").c_str());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), ERROR_FILE_NOT_FOUND);
}

// Opening any of these as a file would act on it: a FIFO's open waits for, or wakes, a
// writer; a device's driver sees the open (a watchdog starts counting). None is opened.
TEST_F(FileApi, OnlyRegularFilesAreOpened)
{
    const std::string fifo = (m_folder / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = (m_folder / "socket").string();
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    for (const std::string& path : {fifo, socketPath, std::string("/dev/null"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        for (const DWORD share : {DWORD{0}, FILE_SHARE_READ}) {
            SetLastError(0);
            FileHandle file(Open(path, GENERIC_READ, share, OPEN_EXISTING));
            EXPECT_FALSE(file.valid());
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        }
    }
    // Had the FIFO been opened for reading, a writer would find a reader now.
    FileHandle fifoFile(OpenExclusive(fifo));
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_LT(writer, 0);
    EXPECT_EQ(errno, ENXIO) << "the FIFO has no reader";
    if (writer >= 0)
        close(writer);
    close(listener);
    EXPECT_EQ(seams::OpenFileHandleCount(), 0u);
}

TEST_F(FileApi, ARunningServiceHoldsItsImageAgainstExclusiveOpensUntilItStops)
{
    // A copy of its own, so that no other test process has this image open meanwhile.
    const std::filesystem::path image = m_folder / "echo_copy.sys";
    std::filesystem::copy_file(platformtest::ImagePath("test_echo.sys"), image);
    platformtest::ScHandle service(create("ECHO", image.string()));
    EXPECT_TRUE(FileHandle(OpenExclusive(image.string())).valid()) << "installed, not yet running";
    ASSERT_TRUE(StartServiceA(service.get(), 0, nullptr)) << GetLastError();
    SetLastError(0);
    EXPECT_FALSE(FileHandle(OpenExclusive(image.string())).valid());
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(FileHandle(CreateFileA(image.string().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr))
                    .valid())
        << "opens that share reading still succeed";
    ASSERT_TRUE(stop(service.get()));
    EXPECT_TRUE(FileHandle(OpenExclusive(image.string())).valid()) << GetLastError();
}

TEST_F(FileApi, ADeviceOpensOnceAtATimeByItsNameInAnyCase)
{
    SetLastError(0);
    EXPECT_FALSE(FileHandle(OpenExclusive(testdrivers::kEchoDevicePath)).valid());
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << "no driver registered it yet";

    platformtest::ScHandle service = start("ECHO", "test_echo.sys");
    {
        FileHandle device(OpenExclusive(testdrivers::kEchoDevicePath));
        ASSERT_TRUE(device.valid());
        for (const char* again : {"\\\\.\\TESTECHO", "\\\\.\\testecho"}) {
            SetLastError(0);
            EXPECT_FALSE(FileHandle(OpenExclusive(again)).valid());
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << again;
        }
    }
    EXPECT_TRUE(FileHandle(OpenExclusive("\\\\.\\testecho")).valid());

    for (const char* unknown : {"\\\\.\\", "\\\\.\\NOPE", "\\\\.\\TESTECHO\\inner"}) {
        SetLastError(0);
        EXPECT_FALSE(FileHandle(OpenExclusive(unknown)).valid());
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << unknown;
    }
    ASSERT_TRUE(stop(service.get()));
    SetLastError(0);
    EXPECT_FALSE(FileHandle(OpenExclusive(testdrivers::kEchoDevicePath)).valid());
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << "the stopped driver took its device along";
}

class DeviceIoControlTest : public FileApi {
protected:
    void SetUp() override
    {
        FileApi::SetUp();
        m_service = start("ECHO", "test_echo.sys");
        m_device = OpenExclusive(testdrivers::kEchoDevicePath);
        ASSERT_NE(m_device, INVALID_HANDLE_VALUE);
    }
    void TearDown() override
    {
        CloseHandle(m_device);
        CloseServiceHandle(m_service.release());
        FileApi::TearDown();
    }

    platformtest::ScHandle m_service;
    HANDLE m_device = INVALID_HANDLE_VALUE;
};

TEST_F(DeviceIoControlTest, CopiesBackOnlyTheReportedBytesAndNeverMoreThanTheBuffer)
{
    std::array<unsigned char, 8> input{1, 2, 3, 4, 5, 6, 7, 8};
    std::array<unsigned char, 32> output;
    output.fill(0x55);
    DWORD returned = 99;
    EXPECT_TRUE(DeviceIoControl(m_device, testdrivers::IOCTL_ECHO_COPY, input.data(), input.size(), output.data(),
                                output.size(), &returned, nullptr));
    EXPECT_EQ(returned, input.size());
    EXPECT_EQ(std::memcmp(output.data(), input.data(), input.size()), 0);
    for (std::size_t i = input.size(); i < output.size(); ++i)
        EXPECT_EQ(output[i], 0x55) << "byte " << i << " was not reported and must be left alone";

    // A driver that reports more than the buffer holds gets no more than the buffer.
    output.fill(0x55);
    EXPECT_TRUE(DeviceIoControl(m_device, testdrivers::IOCTL_ECHO_OVERREPORT, nullptr, 0, output.data(), 16, &returned,
                                nullptr));
    EXPECT_EQ(returned, 16u);
    for (std::size_t i = 0; i < output.size(); ++i)
        EXPECT_EQ(output[i], i < 16 ? 0xee : 0x55) << "byte " << i;
}

TEST_F(DeviceIoControlTest, AFailedRequestReturnsTheDriversCodeAndLeavesTheOutputAlone)
{
    const DWORD code = ERROR_GEN_FAILURE;
    std::array<unsigned char, 16> output;
    output.fill(0x55);
    DWORD returned = 99;
    SetLastError(0);
    EXPECT_FALSE(DeviceIoControl(m_device, testdrivers::IOCTL_ECHO_FAIL, const_cast<DWORD*>(&code), sizeof code,
                                 output.data(), output.size(), &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    EXPECT_EQ(returned, 0u);
    for (unsigned char byte : output)
        EXPECT_EQ(byte, 0x55);

    SetLastError(0);
    EXPECT_FALSE(DeviceIoControl(m_device, 0x12345678, nullptr, 0, output.data(), output.size(), &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
}

struct ControlCase {
    const char* name;
    std::function<BOOL(HANDLE device, HANDLE file)> call;
    DWORD expectedError;
};

class DeviceIoControlRefusal : public DeviceIoControlTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(DeviceIoControlRefusal, RefusesBadHandlesAndBuffers)
{
    WriteText(m_folder / "plain.txt", "plain");
    FileHandle file(OpenExclusive((m_folder / "plain.txt").string()));
    ASSERT_TRUE(file.valid());
    SetLastError(0);
    EXPECT_FALSE(GetParam().call(m_device, file.get()));
    EXPECT_EQ(GetLastError(), GetParam().expectedError);
}

unsigned char g_buffer[16];
OVERLAPPED* const kSomeOverlapped = reinterpret_cast<OVERLAPPED*>(g_buffer);

INSTANTIATE_TEST_SUITE_P(
    Requests, DeviceIoControlRefusal,
    ::testing::Values(ControlCase{"FileHandle",
                                  [](HANDLE, HANDLE file) {
                                      return DeviceIoControl(file, testdrivers::IOCTL_ECHO_COPY, nullptr, 0, g_buffer,
                                                             sizeof g_buffer, nullptr, nullptr);
                                  },
                                  ERROR_INVALID_FUNCTION},
                      ControlCase{"NullHandle",
                                  [](HANDLE, HANDLE) {
                                      return DeviceIoControl(nullptr, testdrivers::IOCTL_ECHO_COPY, nullptr, 0,
                                                             g_buffer, sizeof g_buffer, nullptr, nullptr);
                                  },
                                  ERROR_INVALID_HANDLE},
                      ControlCase{"InvalidHandleValue",
                                  [](HANDLE, HANDLE) {
                                      return DeviceIoControl(INVALID_HANDLE_VALUE, testdrivers::IOCTL_ECHO_COPY,
                                                             nullptr, 0, g_buffer, sizeof g_buffer, nullptr, nullptr);
                                  },
                                  ERROR_INVALID_HANDLE},
                      ControlCase{"Overlapped",
                                  [](HANDLE device, HANDLE) {
                                      return DeviceIoControl(device, testdrivers::IOCTL_ECHO_COPY, nullptr, 0, g_buffer,
                                                             sizeof g_buffer, nullptr, kSomeOverlapped);
                                  },
                                  ERROR_INVALID_PARAMETER},
                      ControlCase{"NullOutputWithSize",
                                  [](HANDLE device, HANDLE) {
                                      return DeviceIoControl(device, testdrivers::IOCTL_ECHO_COPY, nullptr, 0, nullptr,
                                                             16, nullptr, nullptr);
                                  },
                                  ERROR_INVALID_PARAMETER},
                      ControlCase{"NullInputWithSize",
                                  [](HANDLE device, HANDLE) {
                                      return DeviceIoControl(device, testdrivers::IOCTL_ECHO_COPY, nullptr, 16,
                                                             g_buffer, sizeof g_buffer, nullptr, nullptr);
                                  },
                                  ERROR_INVALID_PARAMETER}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileApi, ClosingTwiceOrClosingNothingFails)
{
    WriteText(m_folder / "plain.txt", "plain");
    const HANDLE file = OpenExclusive((m_folder / "plain.txt").string());
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(seams::OpenFileHandleCount(), 1u);
    EXPECT_TRUE(CloseHandle(file));
    for (HANDLE bad : {file, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    EXPECT_EQ(seams::OpenFileHandleCount(), 0u);
}

TEST_F(FileApi, ARecordWrittenOnlyUpToTheHeaderLeavesTheRestOfTheCallersBuffer)
{
    platformtest::ScHandle service = start("CFGSNAP", "test_short_record.sys");
    FileHandle device(OpenExclusive(cfgsnap::kDevicePath));
    ASSERT_TRUE(device.valid());
    std::array<unsigned char, sizeof(cfgsnap::ScanRecord)> record;
    record.fill(0x55);
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(device.get(), cfgsnap::IOCTL_SCAN_FIRST, nullptr, 0, record.data(), record.size(),
                                &returned, nullptr));
    EXPECT_EQ(returned, cfgsnap::kRecordDeviceSpecificBegin);
    EXPECT_EQ(record[4], 0x86) << "the header arrived";
    for (std::size_t i = cfgsnap::kRecordDeviceSpecificBegin; i < record.size(); ++i)
        ASSERT_EQ(record[i], 0x55) << "byte " << i;
}

} // namespace
