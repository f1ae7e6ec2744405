// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/service_manager.h"

#include "platform/file_api.h"
#include "platform/last_error.h"
#include "platform/service_manager_testing.h"
#include "platform/win32_errors.h"
#include "tests/drivers/echo_ioctl.h"
#include "tests/platform/driver_test_support.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <cstdlib>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace win32;
namespace seams = win32::testing;
using platformtest::FileHandle;
using platformtest::ImagePath;
using platformtest::ScHandle;
using Names = std::vector<std::string>;

struct ImageCase {
    const char* name;
    std::string imagePath;
    DWORD expectedError;
};

class DriverImage : public platformtest::ServiceTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(DriverImage, StartFailsWithTheFittingCodeAndLeavesNothingLoaded)
{
    ScHandle service(create("CFGSNAP", GetParam().imagePath));
    ASSERT_TRUE(service) << "installing does not look at the file";
    SetLastError(0);
    EXPECT_FALSE(StartServiceA(service.get(), 0, nullptr));
    EXPECT_EQ(GetLastError(), GetParam().expectedError);
    EXPECT_TRUE(seams::RunningServices().empty());
    EXPECT_TRUE(seams::RegisteredDevices().empty());
    EXPECT_TRUE(platformtest::ChildProcesses().empty()) << "no driver host is left behind";

    SetLastError(0);
    EXPECT_FALSE(stop(service.get()));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
    EXPECT_TRUE(DeleteService(service.get()));
    EXPECT_TRUE(CloseServiceHandle(service.release()));
    EXPECT_TRUE(seams::InstalledServices().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Images, DriverImage,
    ::testing::Values(
        ImageCase{"MissingFile", ImagePath("no_such_driver.sys"), ERROR_FILE_NOT_FOUND},
        ImageCase{"MissingFolder", ImagePath("no_such_folder/CFGSNAP.sys"), ERROR_PATH_NOT_FOUND},
        ImageCase{"Folder", ImagePath("."), ERROR_ACCESS_DENIED},
        ImageCase{"TextFile", ImagePath("test_text_file.sys"), ERROR_BAD_EXE_FORMAT},
        ImageCase{"EmptyFile", ImagePath("test_empty.sys"), ERROR_BAD_EXE_FORMAT},
        ImageCase{"TruncatedElf", ImagePath("test_truncated.sys"), ERROR_BAD_EXE_FORMAT},
        ImageCase{"OtherMachine", ImagePath("test_other_machine.sys"), ERROR_EXE_MACHINE_TYPE_MISMATCH},
        ImageCase{"OtherWordSize", ImagePath("test_other_word_size.sys"), ERROR_EXE_MACHINE_TYPE_MISMATCH},
        ImageCase{"Executable", ImagePath("platform_tests"), ERROR_BAD_EXE_FORMAT},
        ImageCase{"NoEntryPoint", ImagePath("test_no_entry.sys"), ERROR_PROC_NOT_FOUND},
        ImageCase{"MissingDependency", ImagePath("test_missing_dependency.sys"), ERROR_MOD_NOT_FOUND},
        ImageCase{"EntryPointRefuses", ImagePath("test_refuse_start.sys"), ERROR_GEN_FAILURE},
        ImageCase{"InvalidDeviceName", ImagePath("test_bad_device_name.sys"), ERROR_INVALID_NAME},
        // Faults inside the driver's host process.
        ImageCase{"CrashingConstructor", ImagePath("test_crash_constructor.sys"), ERROR_PROCESS_ABORTED},
        ImageCase{"ExitInConstructor", ImagePath("test_exit_constructor.sys"), ERROR_PROCESS_ABORTED},
        ImageCase{"BlockingConstructor", ImagePath("test_block_constructor.sys"), ERROR_SERVICE_REQUEST_TIMEOUT},
        ImageCase{"ThrowingEntryPoint", ImagePath("test_throw_entry.sys"), ERROR_PROCESS_ABORTED},
        ImageCase{"EntryPointOverrunsItsStructure", ImagePath("test_overrun_entry.sys"), ERROR_PROCESS_ABORTED},
        ImageCase{"FirstSegmentFlagsCleared", ImagePath("test_damaged_segment_flags.sys"), ERROR_PROCESS_ABORTED},
        ImageCase{"GnuHashAtZero", ImagePath("test_damaged_gnu_hash.sys"), ERROR_PROCESS_ABORTED}),
    [](const auto& info) { return std::string(info.param.name); });

class DriverLoading : public platformtest::ServiceTest {};

testdrivers::EchoCounters ReadCounters(HANDLE device)
{
    testdrivers::EchoCounters counters{};
    DWORD returned = 0;
    EXPECT_TRUE(DeviceIoControl(device, testdrivers::IOCTL_ECHO_COUNTERS, nullptr, 0, &counters, sizeof counters,
                                &returned, nullptr));
    EXPECT_EQ(returned, sizeof counters);
    return counters;
}

TEST_F(DriverLoading, ARestartedDriverBeginsAfreshEvenWhenItsImageStayedMapped)
{
    ScHandle service = start("ECHO", "test_echo.sys");
    {
        FileHandle device(platformtest::OpenExclusive(testdrivers::kEchoDevicePath));
        ASSERT_TRUE(device.valid());
        device.close();
        FileHandle again(platformtest::OpenExclusive(testdrivers::kEchoDevicePath));
        ASSERT_TRUE(again.valid());
        const testdrivers::EchoCounters counters = ReadCounters(again.get());
        EXPECT_EQ(counters.opens, 2u);
        EXPECT_EQ(counters.closes, 1u);
    }
    ASSERT_TRUE(stop(service.get()));
    ASSERT_TRUE(StartServiceA(service.get(), 0, nullptr));
    FileHandle device(platformtest::OpenExclusive(testdrivers::kEchoDevicePath));
    ASSERT_TRUE(device.valid());
    const testdrivers::EchoCounters counters = ReadCounters(device.get());
    EXPECT_EQ(counters.opens, 1u) << "the entry point ran again";
    EXPECT_EQ(counters.closes, 0u);
    EXPECT_EQ(counters.requests, 1u);
}

TEST_F(DriverLoading, ARelativeImagePathIsTakenFromTheCurrentFolder)
{
    testsupport::TempDir folder;
    std::filesystem::copy_file(ImagePath("test_echo.sys"), folder / "copied_echo.sys");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    ScHandle service(create("ECHO", "copied_echo.sys"));
    const BOOL started = StartServiceA(service.get(), 0, nullptr);
    const DWORD error = GetLastError();
    std::filesystem::current_path(previous);
    EXPECT_TRUE(started) << error;
    EXPECT_EQ(seams::RegisteredDevices(), Names{"TESTECHO"});

    // The path is resolved when the service starts, not when it is installed.
    ASSERT_TRUE(stop(service.get()));
    SetLastError(0);
    EXPECT_FALSE(StartServiceA(service.get(), 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(DriverLoading, OneImageCannotRunUnderTwoServices)
{
    ScHandle first = start("ECHO", "test_echo.sys");
    ScHandle second(create("ECHO2", ImagePath("test_echo.sys")));
    SetLastError(0);
    EXPECT_FALSE(StartServiceA(second.get(), 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(seams::RunningServices(), Names{"ECHO"});

    // The first one still works, and after it stops the second one may run the image.
    FileHandle device(platformtest::OpenExclusive(testdrivers::kEchoDevicePath));
    EXPECT_TRUE(device.valid());
    device.close();
    ASSERT_TRUE(stop(first.get()));
    EXPECT_TRUE(StartServiceA(second.get(), 0, nullptr));
}

TEST_F(DriverLoading, TwoDriversCannotRegisterTheSameDevice)
{
    ScHandle first = start("FIRST", "test_one_record.sys");
    ScHandle second(create("SECOND", ImagePath("test_no_record.sys")));
    SetLastError(0);
    EXPECT_FALSE(StartServiceA(second.get(), 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(seams::RunningServices(), Names{"FIRST"});
    EXPECT_EQ(seams::RegisteredDevices(), Names{"CFGSNAP"});

    ASSERT_TRUE(stop(first.get()));
    EXPECT_TRUE(StartServiceA(second.get(), 0, nullptr));
    EXPECT_EQ(seams::RunningServices(), Names{"SECOND"});
}

TEST_F(DriverLoading, StopIsRefusedWhileTheDeviceIsOpen)
{
    ScHandle service = start("ECHO", "test_echo.sys");
    FileHandle device(platformtest::OpenExclusive(testdrivers::kEchoDevicePath));
    ASSERT_TRUE(device.valid());

    SERVICE_STATUS status{};
    SetLastError(0);
    EXPECT_FALSE(ControlService(service.get(), SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
    EXPECT_EQ(status.dwCurrentState, SERVICE_RUNNING);
    EXPECT_EQ(seams::RunningServices(), Names{"ECHO"});
    ReadCounters(device.get()); // the device still answers

    device.close();
    EXPECT_TRUE(stop(service.get()));
    EXPECT_TRUE(seams::RunningServices().empty());
}

TEST_F(DriverLoading, ADriverThatRefusesToUnloadKeepsRunning)
{
    ScHandle service = start("CFGSNAP", "test_refuse_stop.sys");
    EXPECT_TRUE(DeleteService(service.get()));

    SERVICE_STATUS status{};
    SetLastError(0);
    EXPECT_FALSE(ControlService(service.get(), SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SERVICE_CONTROL);
    EXPECT_EQ(status.dwCurrentState, SERVICE_RUNNING);
    EXPECT_EQ(seams::RegisteredDevices(), Names{"CFGSNAP"});
    EXPECT_TRUE(CloseServiceHandle(service.release()));
    EXPECT_EQ(seams::InstalledServices(), Names{"CFGSNAP"}) << "marked for deletion, but still running";

    // The test driver gives in on the second request; then the marked service goes.
    ScHandle again(OpenServiceA(manager(), "CFGSNAP", SERVICE_ALL_ACCESS));
    ASSERT_TRUE(again);
    EXPECT_TRUE(stop(again.get()));
    EXPECT_TRUE(CloseServiceHandle(again.release()));
    EXPECT_TRUE(seams::InstalledServices().empty());
}

// Faults of a driver that has started: each becomes the failure of the call that met it, the
// host is ended and reaped, and the service can still be stopped and removed.
class DriverFaults : public platformtest::ServiceTest {
protected:
    static BOOL scan(HANDLE device, DWORD code, DWORD& returned)
    {
        unsigned char record[264] = {};
        return DeviceIoControl(device, code, nullptr, 0, record, sizeof record, &returned, nullptr);
    }
};

constexpr DWORD kScanFirst = 0xA410EC44;
constexpr DWORD kScanNext = 0xA410EC48;

TEST_F(DriverFaults, AHandlerThatOverrunsItsOutputEndsItsHostAndFailsTheRequest)
{
    ScHandle service = start("CFGSNAP", "test_overrun_handler.sys");
    ASSERT_EQ(platformtest::ChildProcesses().size(), 1u) << "one host while the service runs";
    FileHandle device(platformtest::OpenExclusive("\\\\.\\CFGSNAP"));
    ASSERT_TRUE(device.valid()) << GetLastError();
    DWORD returned = 1234;
    SetLastError(0);
    EXPECT_FALSE(scan(device.get(), kScanFirst, returned));
    EXPECT_EQ(GetLastError(), ERROR_PROCESS_ABORTED);
    EXPECT_EQ(returned, 0u);
    EXPECT_TRUE(platformtest::ChildProcesses().empty());
    SetLastError(0);
    EXPECT_FALSE(scan(device.get(), kScanNext, returned)) << "the host is gone for good";
    EXPECT_EQ(GetLastError(), ERROR_PROCESS_ABORTED);

    device.close();
    EXPECT_TRUE(stop(service.get())) << "nothing is left to unload";
    EXPECT_TRUE(seams::RunningServices().empty());
    EXPECT_TRUE(seams::RegisteredDevices().empty());
    EXPECT_TRUE(DeleteService(service.get()));
    EXPECT_EQ(seams::OpenFileHandleCount(), 0u);
}

TEST_F(DriverFaults, RepliesOutOfShapeOrLargerThanTheBufferFailTheRequest)
{
    struct Case {
        const char* what;
        DWORD code;
        DWORD expected;
    };
    for (const Case& c : {Case{"bytes that are no reply", kScanFirst, ERROR_INVALID_DATA},
                          Case{"a reply larger than the record", kScanNext, ERROR_INSUFFICIENT_BUFFER}}) {
        SCOPED_TRACE(c.what);
        ScHandle service = start("CFGSNAP", "test_garbled_reply.sys");
        {
            FileHandle device(platformtest::OpenExclusive("\\\\.\\CFGSNAP"));
            ASSERT_TRUE(device.valid()) << GetLastError();
            DWORD returned = 0;
            SetLastError(0);
            EXPECT_FALSE(scan(device.get(), c.code, returned));
            EXPECT_EQ(GetLastError(), c.expected);
            EXPECT_TRUE(platformtest::ChildProcesses().empty()) << "a host that breaks the protocol is ended";
            SetLastError(0);
            EXPECT_FALSE(scan(device.get(), kScanFirst, returned));
            EXPECT_EQ(GetLastError(), ERROR_PROCESS_ABORTED);
        }
        EXPECT_TRUE(stop(service.get()));
        EXPECT_TRUE(DeleteService(service.get()));
    }
}

TEST_F(DriverFaults, AHostThatDiesDuringTheStopFailsTheStopAndTheServiceHasStopped)
{
    ScHandle service = start("CFGSNAP", "test_crash_unload.sys");
    {
        FileHandle device(platformtest::OpenExclusive("\\\\.\\CFGSNAP"));
        DWORD returned = 0;
        EXPECT_TRUE(scan(device.get(), kScanFirst, returned));
        EXPECT_EQ(returned, 264u);
    }
    SetLastError(0);
    EXPECT_FALSE(stop(service.get()));
    EXPECT_EQ(GetLastError(), ERROR_PROCESS_ABORTED);
    EXPECT_TRUE(seams::RunningServices().empty());
    EXPECT_TRUE(seams::RegisteredDevices().empty());
    EXPECT_TRUE(platformtest::ChildProcesses().empty());
    SetLastError(0);
    EXPECT_FALSE(stop(service.get()));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
    EXPECT_TRUE(DeleteService(service.get()));
}

TEST_F(DriverFaults, TheDriverRunsFromACopyTakenAtTheStartWhateverHappensToTheFile)
{
    testsupport::TempDir folder;
    const std::filesystem::path image = folder / "one_record.sys";
    std::filesystem::copy_file(ImagePath("test_one_record.sys"), image);
    ScHandle service(create("CFGSNAP", image.string()));
    ASSERT_TRUE(StartServiceA(service.get(), 0, nullptr)) << GetLastError();
    // What a rebuild or a copy over the file does to it while the driver runs.
    std::filesystem::resize_file(image, 100);
    {
        FileHandle device(platformtest::OpenExclusive("\\\\.\\CFGSNAP"));
        ASSERT_TRUE(device.valid()) << GetLastError();
        DWORD returned = 0;
        EXPECT_TRUE(scan(device.get(), kScanFirst, returned)) << GetLastError();
        EXPECT_EQ(returned, 264u);
    }
    EXPECT_TRUE(stop(service.get())) << GetLastError();
    EXPECT_TRUE(platformtest::ChildProcesses().empty());
    SetLastError(0);
    EXPECT_FALSE(StartServiceA(service.get(), 0, nullptr)) << "the next start reads the file as it is now";
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
}

TEST_F(DriverFaults, ADriverHostCannotBeStartedByHand)
{
    // Its standard input is no socket of ours: it refuses and loads nothing.
    const std::string host = (testsupport::BinDir() / "slotweave-driver-host").string();
    const std::string command = host + " </dev/null 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

} // namespace

namespace {

// Whether a process still exists (a zombie counts: it was not reaped).
bool ProcessExists(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

std::vector<pid_t> PidsIn(const std::filesystem::path& file)
{
    std::vector<pid_t> pids;
    std::ifstream in(file);
    for (int pid = 0; in >> pid;)
        pids.push_back(pid);
    return pids;
}

} // namespace

TEST_F(DriverFaults, WhatADriverStartsEndsWithItsHost)
{
    testsupport::TempDir folder;
    const std::filesystem::path pids = folder / "pids";
    testsupport::ScopedEnv noted("SLOTWEAVE_TEST_PIDS_FILE", pids.string());
    // Once by a stop, once by the program letting go of a running service without one.
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped" : "host ended while running");
        std::filesystem::remove(pids);
        ScHandle service = start("CFGSNAP", "test_leave_processes.sys");
        const std::vector<pid_t> left = PidsIn(pids);
        ASSERT_EQ(left.size(), 2u) << "the driver started its daemon and its socket keeper";
        for (pid_t pid : left)
            EXPECT_TRUE(ProcessExists(pid)) << pid << " runs while the driver does";
        if (stopped) {
            EXPECT_TRUE(stop(service.get())) << GetLastError();
            EXPECT_TRUE(DeleteService(service.get()));
        } else {
            // As when the program ends: every driver is let go of, whatever it answers.
            (void)service.release();
            seams::ResetServiceManager();
        }
        for (pid_t pid : left)
            EXPECT_FALSE(ProcessExists(pid)) << pid << " outlived the host";
        EXPECT_TRUE(platformtest::ChildProcesses().empty());
    }
}

TEST_F(DriverFaults, AHostThatDoesNotEndAfterTheUnloadFailsTheStop)
{
    ScHandle service = start("CFGSNAP", "test_hang_destructor.sys");
    SetLastError(0);
    EXPECT_FALSE(stop(service.get())) << "the host was killed after the stop's bound";
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_REQUEST_TIMEOUT);
    EXPECT_TRUE(seams::RunningServices().empty());
    EXPECT_TRUE(platformtest::ChildProcesses().empty());
    EXPECT_TRUE(DeleteService(service.get()));
}

TEST_F(DriverLoading, RepliesLargerThanTheSocketTakesAreDeliveredWhole)
{
    ScHandle service = start("ECHO", "test_echo.sys");
    FileHandle device(platformtest::OpenExclusive(testdrivers::kEchoDevicePath));
    ASSERT_TRUE(device.valid());
    // The socket takes 212,992 bytes in one packet by default; the protocol allows 1 MiB.
    for (const DWORD size : {DWORD{65536 - 16}, DWORD{65536}, DWORD{300000}, DWORD{1u << 20}}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> output(size, 0);
        DWORD returned = 0;
        ASSERT_TRUE(DeviceIoControl(device.get(), testdrivers::IOCTL_ECHO_FILL, nullptr, 0, output.data(), size,
                                    &returned, nullptr))
            << GetLastError();
        ASSERT_EQ(returned, size);
        std::size_t wrong = 0;
        for (std::uint32_t i = 0; i < size; ++i)
            wrong += output[i] != testdrivers::EchoFillByte(i);
        EXPECT_EQ(wrong, 0u);
    }
    // A long request, too: the echo copies it back.
    std::vector<std::uint8_t> input(400000);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<std::uint8_t>(i * 13);
    std::vector<std::uint8_t> output(input.size());
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(device.get(), testdrivers::IOCTL_ECHO_COPY, input.data(),
                                static_cast<DWORD>(input.size()), output.data(), static_cast<DWORD>(output.size()),
                                &returned, nullptr));
    EXPECT_EQ(returned, input.size());
    EXPECT_EQ(output, input);
}
