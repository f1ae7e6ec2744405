// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/service_manager.h"

#include "platform/last_error.h"
#include "platform/service_manager_testing.h"
#include "platform/win32_errors.h"
#include "tests/platform/driver_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace win32;
namespace seams = win32::testing;
using platformtest::ImagePath;
using platformtest::ScHandle;
using Names = std::vector<std::string>;

constexpr DWORD SERVICE_WIN32_OWN_PROCESS = 0x10;
constexpr DWORD SERVICE_DISABLED = 4;
constexpr DWORD SERVICE_CONTROL_PAUSE = 2;
constexpr DWORD SERVICE_CONTROL_INTERROGATE = 4;

class ServiceManager : public platformtest::ServiceTest {};

TEST(OpenSCManager, OpensTheLocalActiveDatabaseOnly)
{
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string remoteName = std::string("\\\\not-") + host;
    for (LPCSTR machine : {static_cast<LPCSTR>(nullptr), "", static_cast<LPCSTR>(host), "localhost"}) {
        ScHandle manager(OpenSCManagerA(machine, "ServicesActive", SC_MANAGER_ALL_ACCESS));
        EXPECT_TRUE(manager) << (machine ? machine : "(null)");
    }
    SetLastError(0);
    EXPECT_EQ(OpenSCManagerA(remoteName.c_str(), nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_NETPATH);
    SetLastError(0);
    EXPECT_EQ(OpenSCManagerA(nullptr, "ServicesFailed", SC_MANAGER_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_DATABASE_DOES_NOT_EXIST);
    EXPECT_EQ(seams::OpenServiceHandleCount(), 0u);
}

TEST(OpenSCManager, TheTestSwitchMakesItFailWithTheGivenCodeWhileItLives)
{
    {
        seams::ScopedOpenSCManagerFailure outer(ERROR_ACCESS_DENIED);
        {
            seams::ScopedOpenSCManagerFailure inner(ERROR_DATABASE_DOES_NOT_EXIST);
            SetLastError(0);
            EXPECT_EQ(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
            EXPECT_EQ(GetLastError(), ERROR_DATABASE_DOES_NOT_EXIST);
        }
        SetLastError(0);
        EXPECT_EQ(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    EXPECT_TRUE(manager);
}

TEST_F(ServiceManager, CreatesOnceAndNamesCompareWithoutCase)
{
    ScHandle service(create("CFGSNAP", ImagePath("test_echo.sys")));
    ASSERT_TRUE(service);
    EXPECT_EQ(seams::InstalledServices(), Names{"CFGSNAP"});
    EXPECT_TRUE(seams::RunningServices().empty()) << "creating does not start";

    for (const char* again : {"CFGSNAP", "cfgsnap"}) {
        SetLastError(0);
        EXPECT_EQ(create(again, ImagePath("test_echo.sys")), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_SERVICE_EXISTS) << again;
    }
    ScHandle opened(OpenServiceA(manager(), "CfgSnap", SERVICE_ALL_ACCESS));
    EXPECT_TRUE(opened);
    SetLastError(0);
    EXPECT_EQ(OpenServiceA(manager(), "OTHER", SERVICE_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
}

struct CreateCase {
    const char* name;
    std::function<SC_HANDLE(SC_HANDLE manager)> create;
    DWORD expectedError;
};

class ServiceManagerCreate : public platformtest::ServiceTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(ServiceManagerCreate, RefusesInvalidSettings)
{
    SetLastError(0);
    EXPECT_EQ(GetParam().create(manager()), nullptr);
    EXPECT_EQ(GetLastError(), GetParam().expectedError);
    EXPECT_TRUE(seams::InstalledServices().empty());
}

SC_HANDLE CreateWith(SC_HANDLE manager, LPCSTR name, DWORD type, DWORD start, DWORD errorControl, LPCSTR path)
{
    return CreateServiceA(manager, name, name, SERVICE_ALL_ACCESS, type, start, errorControl, path, nullptr, nullptr,
                          nullptr, nullptr, nullptr);
}

const std::string kLongName(257, 'N');

INSTANTIATE_TEST_SUITE_P(
    Settings, ServiceManagerCreate,
    ::testing::Values(CreateCase{"NullName",
                                 [](SC_HANDLE m) {
                                     return CreateWith(m, nullptr, SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START,
                                                       SERVICE_ERROR_NORMAL, "x.sys");
                                 },
                                 ERROR_INVALID_NAME},
                      CreateCase{"EmptyName",
                                 [](SC_HANDLE m) {
                                     return CreateWith(m, "", SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START,
                                                       SERVICE_ERROR_NORMAL, "x.sys");
                                 },
                                 ERROR_INVALID_NAME},
                      CreateCase{"NameWithBackslash",
                                 [](SC_HANDLE m) {
                                     return CreateWith(m, "A\\B", SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START,
                                                       SERVICE_ERROR_NORMAL, "x.sys");
                                 },
                                 ERROR_INVALID_NAME},
                      CreateCase{"NameTooLong",
                                 [](SC_HANDLE m) {
                                     return CreateWith(m, kLongName.c_str(), SERVICE_KERNEL_DRIVER,
                                                       SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, "x.sys");
                                 },
                                 ERROR_INVALID_NAME},
                      CreateCase{"ServiceProgram",
                                 [](SC_HANDLE m) {
                                     return CreateWith(m, "S", SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                                       SERVICE_ERROR_NORMAL, "x.sys");
                                 },
                                 ERROR_INVALID_PARAMETER},
                      CreateCase{"StartType",
                                 [](SC_HANDLE m) {
                                     return CreateWith(m, "S", SERVICE_KERNEL_DRIVER, 5, SERVICE_ERROR_NORMAL, "x.sys");
                                 },
                                 ERROR_INVALID_PARAMETER},
                      CreateCase{"ErrorControl",
                                 [](SC_HANDLE m) {
                                     return CreateWith(m, "S", SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, 4, "x.sys");
                                 },
                                 ERROR_INVALID_PARAMETER},
                      CreateCase{"NoImagePath",
                                 [](SC_HANDLE m) {
                                     return CreateWith(m, "S", SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START,
                                                       SERVICE_ERROR_NORMAL, nullptr);
                                 },
                                 ERROR_INVALID_PARAMETER},
                      CreateCase{"EmptyImagePath",
                                 [](SC_HANDLE m) {
                                     return CreateWith(m, "S", SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START,
                                                       SERVICE_ERROR_NORMAL, "");
                                 },
                                 ERROR_INVALID_PARAMETER}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceManager, StartStopAndTheirNtAnswers)
{
    ScHandle service = start("ECHO", "test_echo.sys");
    EXPECT_EQ(seams::RunningServices(), Names{"ECHO"});
    EXPECT_EQ(seams::RegisteredDevices(), Names{"TESTECHO"});

    SetLastError(0);
    EXPECT_FALSE(StartServiceA(service.get(), 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);

    SERVICE_STATUS status{};
    EXPECT_TRUE(ControlService(service.get(), SERVICE_CONTROL_INTERROGATE, &status));
    EXPECT_EQ(status.dwCurrentState, SERVICE_RUNNING);
    SetLastError(0);
    EXPECT_FALSE(ControlService(service.get(), SERVICE_CONTROL_PAUSE, &status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SERVICE_CONTROL);
    SetLastError(0);
    EXPECT_FALSE(ControlService(service.get(), SERVICE_CONTROL_STOP, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);

    status = {};
    EXPECT_TRUE(ControlService(service.get(), SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
    EXPECT_EQ(status.dwServiceType, SERVICE_KERNEL_DRIVER);
    EXPECT_TRUE(seams::RunningServices().empty());
    EXPECT_TRUE(seams::RegisteredDevices().empty());

    SetLastError(0);
    EXPECT_FALSE(ControlService(service.get(), SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
    SetLastError(0);
    EXPECT_FALSE(ControlService(service.get(), SERVICE_CONTROL_INTERROGATE, &status));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);

    // A stopped service starts again.
    EXPECT_TRUE(StartServiceA(service.get(), 0, nullptr));
    EXPECT_TRUE(stop(service.get()));
    EXPECT_EQ(seams::InstalledServices(), Names{"ECHO"}) << "stopping does not remove";
}

TEST_F(ServiceManager, DisabledServiceDoesNotStart)
{
    ScHandle service(CreateWith(manager(), "ECHO", SERVICE_KERNEL_DRIVER, SERVICE_DISABLED, SERVICE_ERROR_NORMAL,
                                ImagePath("test_echo.sys").c_str()));
    ASSERT_TRUE(service);
    SetLastError(0);
    EXPECT_FALSE(StartServiceA(service.get(), 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DISABLED);
}

TEST_F(ServiceManager, DeletingARunningServiceMarksItAndItGoesOnceStoppedAndClosed)
{
    ScHandle service = start("ECHO", "test_echo.sys");
    EXPECT_TRUE(DeleteService(service.get()));
    EXPECT_EQ(seams::InstalledServices(), Names{"ECHO"}) << "a running service stays until it stops";

    SetLastError(0);
    EXPECT_FALSE(DeleteService(service.get()));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);
    SetLastError(0);
    EXPECT_EQ(create("ECHO", ImagePath("test_echo.sys")), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);

    // It can still be opened and stopped, but not started again.
    ScHandle second(OpenServiceA(manager(), "ECHO", SERVICE_ALL_ACCESS));
    ASSERT_TRUE(second);
    EXPECT_TRUE(stop(second.get()));
    SetLastError(0);
    EXPECT_FALSE(StartServiceA(service.get(), 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);

    EXPECT_TRUE(CloseServiceHandle(second.release()));
    EXPECT_EQ(seams::InstalledServices(), Names{"ECHO"}) << "one handle is still open";
    EXPECT_TRUE(CloseServiceHandle(service.release()));
    EXPECT_TRUE(seams::InstalledServices().empty());

    // The name is free again.
    ScHandle fresh(create("ECHO", ImagePath("test_echo.sys")));
    EXPECT_TRUE(fresh);
}

TEST_F(ServiceManager, InstallStartStopRemoveLeavesNothingBehind)
{
    {
        ScHandle installed(create("CFGSNAP", ImagePath("test_echo.sys")));
        ASSERT_TRUE(installed);
    }
    {
        ScHandle service(OpenServiceA(manager(), "CFGSNAP", SERVICE_ALL_ACCESS));
        ASSERT_TRUE(StartServiceA(service.get(), 0, nullptr));
    }
    {
        ScHandle service(OpenServiceA(manager(), "CFGSNAP", SERVICE_ALL_ACCESS));
        ASSERT_TRUE(stop(service.get()));
    }
    {
        ScHandle service(OpenServiceA(manager(), "CFGSNAP", SERVICE_ALL_ACCESS));
        ASSERT_TRUE(DeleteService(service.get()));
    }
    EXPECT_TRUE(seams::InstalledServices().empty());
    EXPECT_TRUE(seams::RegisteredDevices().empty());
    EXPECT_EQ(seams::OpenServiceHandleCount(), 1u) << "only the manager handle is open";
    SetLastError(0);
    EXPECT_EQ(OpenServiceA(manager(), "CFGSNAP", SERVICE_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
}

// Every call refuses a handle that is not one of its kind, closed or made up.
struct HandleCase {
    const char* name;
    std::function<BOOL(SC_HANDLE handle)> call;
};

class ServiceManagerHandles : public platformtest::ServiceTest, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(ServiceManagerHandles, InvalidHandlesGiveErrorInvalidHandle)
{
    ScHandle service(create("ECHO", ImagePath("test_echo.sys")));
    ASSERT_TRUE(service);
    SC_HANDLE closed = OpenServiceA(manager(), "ECHO", SERVICE_ALL_ACCESS);
    ASSERT_TRUE(CloseServiceHandle(closed));

    const bool wantsManager = std::string(GetParam().name).rfind("Manager", 0) == 0;
    const SC_HANDLE wrongKind = wantsManager ? service.get() : manager();
    for (SC_HANDLE bad : {static_cast<SC_HANDLE>(nullptr), closed, wrongKind, reinterpret_cast<SC_HANDLE>(0x1234)}) {
        SetLastError(0);
        EXPECT_FALSE(GetParam().call(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << reinterpret_cast<std::uintptr_t>(bad);
    }
    EXPECT_TRUE(seams::RunningServices().empty());
    EXPECT_EQ(seams::InstalledServices(), Names{"ECHO"});
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ServiceManagerHandles,
    ::testing::Values(HandleCase{"ManagerCreateService",
                                 [](SC_HANDLE h) {
                                     return CreateWith(h, "OTHER", SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START,
                                                       SERVICE_ERROR_NORMAL, "x.sys") != nullptr;
                                 }},
                      HandleCase{"ManagerOpenService",
                                 [](SC_HANDLE h) { return OpenServiceA(h, "ECHO", SERVICE_ALL_ACCESS) != nullptr; }},
                      HandleCase{"StartService", [](SC_HANDLE h) { return StartServiceA(h, 0, nullptr); }},
                      HandleCase{"ControlService",
                                 [](SC_HANDLE h) {
                                     SERVICE_STATUS status{};
                                     return ControlService(h, SERVICE_CONTROL_STOP, &status);
                                 }},
                      HandleCase{"DeleteService", [](SC_HANDLE h) { return DeleteService(h); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceManager, ClosingTwiceOrClosingNothingFails)
{
    SC_HANDLE service = create("ECHO", ImagePath("test_echo.sys"));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(seams::OpenServiceHandleCount(), 2u);
    EXPECT_TRUE(CloseServiceHandle(service));
    for (SC_HANDLE bad : {service, static_cast<SC_HANDLE>(nullptr)}) {
        SetLastError(0);
        EXPECT_FALSE(CloseServiceHandle(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    EXPECT_EQ(seams::OpenServiceHandleCount(), 1u);
}

TEST_F(ServiceManager, ResetUnloadsRunningDriversAndEmptiesTheDatabase)
{
    ScHandle service = start("ECHO", "test_echo.sys");
    platformtest::FileHandle device(platformtest::OpenExclusive("\\\\.\\TESTECHO"));
    ASSERT_TRUE(device.valid());

    seams::ResetServiceManager();
    EXPECT_TRUE(seams::InstalledServices().empty());
    EXPECT_TRUE(seams::RegisteredDevices().empty());
    EXPECT_EQ(seams::OpenServiceHandleCount(), 0u);
    EXPECT_EQ(seams::OpenFileHandleCount(), 0u);
    // The handles held here are gone with it.
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(device.get()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    service.release();
}

} // namespace
