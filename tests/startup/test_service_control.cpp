// Installing, starting, stopping and removing the driver's service through the real service
// manager, with the diagnostic lines that installation writes.

#include "startup/pci_startup.h"

#include "platform/last_error.h"
#include "platform/service_manager.h"
#include "platform/service_manager_testing.h"
#include "platform/win32_errors.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace win32;

class ServiceControl : public ::testing::Test {
protected:
    ServiceControl()
    {
        win32::testing::ResetServiceManager();
        std::filesystem::copy_file(testsupport::ImageFile("test_one_record.sys"), m_image);
        m_manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    }
    ~ServiceControl() override
    {
        CloseServiceHandle(m_manager);
        win32::testing::ResetServiceManager();
    }

    // Installs with the diagnostic line captured; returns the result, the last error and the line.
    std::tuple<BOOL, DWORD, std::string> install(SC_HANDLE manager, const char* name)
    {
        ::testing::internal::CaptureStdout();
        SetLastError(0);
        const BOOL ok = CPCIStartup::InstallDriver(manager, name, m_image.c_str());
        const DWORD error = GetLastError();
        return {ok, error, ::testing::internal::GetCapturedStdout()};
    }

    testsupport::TempDir m_folder;
    std::string m_image = (m_folder.path() / "driver.sys").string();
    SC_HANDLE m_manager = nullptr;
};

TEST_F(ServiceControl, SuccessfulInstallationSaysSoAndLeavesNoHandleOpen)
{
    const auto [ok, error, line] = install(m_manager, "CFGSNAP");
    EXPECT_TRUE(ok);
    EXPECT_EQ(line, "CreateService SUCCESS\n");
    EXPECT_EQ(win32::testing::InstalledServices(), std::vector<std::string>({"CFGSNAP"}));
    EXPECT_EQ(win32::testing::OpenServiceHandleCount(), 1u) << "only the manager's own handle";
}

TEST_F(ServiceControl, FailedInstallationPrintsItsCodeInLowerCaseHexWithAtLeastTwoDigits)
{
    // A service marked for deletion but still running: its name is taken (1072).
    ASSERT_TRUE(std::get<0>(install(m_manager, "CFGSNAP")));
    ASSERT_TRUE(CPCIStartup::StartDriver(m_manager, "CFGSNAP"));
    ASSERT_TRUE(CPCIStartup::RemoveDriver(m_manager, "CFGSNAP"));

    struct Case {
        SC_HANDLE manager;
        const char* name;
        DWORD code;
        const char* line;
    };
    const Case cases[] = {
        {nullptr, "CFGSNAP", ERROR_INVALID_HANDLE, "failure: CreateService (0x06)\n"},
        {m_manager, "bad\\name", ERROR_INVALID_NAME, "failure: CreateService (0x7b)\n"},
        {m_manager, "CFGSNAP", ERROR_SERVICE_MARKED_FOR_DELETE, "failure: CreateService (0x430)\n"},
    };
    for (const Case& c : cases) {
        const auto [ok, error, line] = install(c.manager, c.name);
        SCOPED_TRACE(c.line);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, c.code) << "the code of the failed call, not of the diagnostic";
        EXPECT_EQ(line, c.line);
    }
}

TEST_F(ServiceControl, ExistingServiceFailsWithoutADiagnosticLine)
{
    ASSERT_TRUE(std::get<0>(install(m_manager, "CFGSNAP")));
    const auto [ok, error, line] = install(m_manager, "CFGSNAP");
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, ERROR_SERVICE_EXISTS);
    EXPECT_EQ(line, "");
}

TEST_F(ServiceControl, StartingARunningServiceCountsAsSuccess)
{
    ASSERT_TRUE(std::get<0>(install(m_manager, "CFGSNAP")));
    EXPECT_TRUE(CPCIStartup::StartDriver(m_manager, "CFGSNAP"));
    EXPECT_TRUE(CPCIStartup::StartDriver(m_manager, "CFGSNAP"));
    EXPECT_EQ(win32::testing::RunningServices(), std::vector<std::string>({"CFGSNAP"}));
}

TEST_F(ServiceControl, StoppingAServiceThatIsNotRunningFails)
{
    ASSERT_TRUE(std::get<0>(install(m_manager, "CFGSNAP")));
    SetLastError(0);
    EXPECT_FALSE(CPCIStartup::StopDriver(m_manager, "CFGSNAP"));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
}

TEST_F(ServiceControl, OperationsOnAnUnknownServiceFailWithTheOpenError)
{
    for (auto operation : {&CPCIStartup::StartDriver, &CPCIStartup::StopDriver, &CPCIStartup::RemoveDriver}) {
        SetLastError(0);
        EXPECT_FALSE(operation(m_manager, "CFGSNAP"));
        EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
    }
    EXPECT_EQ(win32::testing::OpenServiceHandleCount(), 1u);
}

TEST_F(ServiceControl, FullCycleLeavesNothingInstalled)
{
    ASSERT_TRUE(std::get<0>(install(m_manager, "CFGSNAP")));
    EXPECT_TRUE(CPCIStartup::StartDriver(m_manager, "CFGSNAP"));
    EXPECT_TRUE(CPCIStartup::StopDriver(m_manager, "CFGSNAP"));
    EXPECT_TRUE(CPCIStartup::RemoveDriver(m_manager, "CFGSNAP"));
    EXPECT_TRUE(win32::testing::InstalledServices().empty());
    EXPECT_EQ(win32::testing::OpenServiceHandleCount(), 1u);
}

} // namespace
