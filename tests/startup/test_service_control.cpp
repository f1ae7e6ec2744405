// SPDX-License-Identifier: GPL-2.0-or-later
// Installing, starting, stopping and removing the driver's service through the real service
// manager, with the diagnostic lines that installation writes.

#include "startup/pci_startup.h"

#include "platform/last_error.h"
#include "platform/service_manager.h"
#include "platform/service_manager_testing.h"
#include "platform/win32_errors.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Standard output as the program may find it. Each makes descriptor 1 so in a child process.
struct OutputCase {
    const char* name;
    std::function<void(const std::filesystem::path& folder)> make;
};

void PrintTo(const OutputCase& output, std::ostream* out)
{
    *out << output.name;
}

class InstallationLine : public ServiceControl, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(InstallationLine, AnOutputThatTakesNothingNeitherEndsNorStopsTheRun)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        GetParam().make(m_folder.path());
        const bool installed = CPCIStartup::InstallDriver(m_manager, "CFGSNAP", m_image.c_str());
        SetLastError(0);
        const bool again = CPCIStartup::InstallDriver(nullptr, "CFGSNAP", m_image.c_str());
        const bool keptCode = GetLastError() == ERROR_INVALID_HANDLE;
        _exit(installed && !again && keptCode ? 0 : 1);
    }
    int status = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the installation waited for its output";
    }
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the installations did not answer as without output";
    const std::filesystem::path own = m_folder.path() / "own.txt";
    if (std::filesystem::exists(own)) {
        EXPECT_EQ(std::filesystem::file_size(own), 0u) << "the line went into a file of the program's own";
    }
}

void PipeWithoutReader(const std::filesystem::path&)
{
    int ends[2];
    if (pipe(ends) != 0)
        _exit(3);
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
}

void FullPipe(const std::filesystem::path&)
{
    int ends[2];
    if (pipe(ends) != 0)
        _exit(3);
    // Filled without waiting, then made blocking again, as an output that nobody reads is.
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const std::string block(4096, 'x');
    while (write(ends[1], block.data(), block.size()) > 0) {
    }
    fcntl(ends[1], F_SETFL, 0);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
}

void FullDevice(const std::filesystem::path&)
{
    const int fd = open("/dev/full", O_WRONLY);
    if (fd < 0)
        _exit(0); // nothing to try here
    dup2(fd, STDOUT_FILENO);
    close(fd);
}

void ClosedThenReused(const std::filesystem::path& folder)
{
    close(STDOUT_FILENO);
    // The next file opened takes descriptor 1; the line must not go into it.
    const int fd = open((folder / "own.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd != STDOUT_FILENO)
        _exit(3);
}

INSTANTIATE_TEST_SUITE_P(Outputs, InstallationLine,
                         ::testing::Values(OutputCase{"ReaderHasEnded", PipeWithoutReader},
                                           OutputCase{"PipeNobodyReads", FullPipe},
                                           OutputCase{"DeviceWithoutSpace", FullDevice},
                                           OutputCase{"ClosedThenReused", ClosedThenReused}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
