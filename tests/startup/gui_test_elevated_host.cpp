// SPDX-License-Identifier: GPL-2.0-or-later
// The run of an ordinary user on the live bus, with the startup dialog in a process of that user
// and the driver host elevated through SLOTWEAVE_ELEVATE, a set-user-ID program standing in for
// pkexec. Only the installed driver is ever run as root: with it and a command that really
// makes the host root the run gets whole records; with a command that fails, the headers, lines
// marked as not read, and the note with what the command said. Any other driver file (root's
// copy of the same bytes elsewhere, a system library, a huge file) runs as the user without the
// command being asked at all. The installed folder is the build tree's copy of one
// (SLOTWEAVE_TEST_INSTALL_DIR), with a host built to load only the image beside it.
//
// The outer test needs root to set this up and skips without it. The inner side is the same
// test program, started as the user; it runs only when the outer test asks for it.

#include "tests/startup/startup_fixture.h"
#include "tests/support/root_only.h"

#include "browser/device_page.h"
#include "platform/driver_host_location_testing.h"
#include "ui/list_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace startuptest;

namespace {

namespace fs = std::filesystem;

constexpr uid_t kUser = 65534; // nobody
constexpr gid_t kGroup = 65534;
constexpr const char* kExpect = "SLOTWEAVE_TEST_INNER_EXPECT";
constexpr const char* kDriver = "SLOTWEAVE_TEST_INNER_DRIVER";
constexpr const char* kInstalled = "SLOTWEAVE_TEST_INNER_INSTALLED";

bool HasLiveBus()
{
    std::error_code error;
    return fs::directory_iterator("/sys/bus/pci/devices", error) != fs::directory_iterator();
}

// Runs this test program's inner side as the user; its exit status, or -1.
int RunInnerSide(const std::string& expect, const fs::path& driver, const fs::path& elevate, const fs::path& log)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        if (::setgroups(0, nullptr) != 0 || ::setgid(kGroup) != 0 || ::setuid(kUser) != 0)
            ::_exit(100);
        ::unsetenv("CFGSNAP_DUMP");
        ::setenv(kExpect, expect.c_str(), 1);
        ::setenv(kDriver, driver.c_str(), 1);
        ::setenv(kInstalled, SLOTWEAVE_TEST_INSTALL_DIR, 1);
        ::setenv("SLOTWEAVE_ELEVATE", elevate.c_str(), 1);
        const std::string filter = "--gtest_filter=ElevatedHostInnerSide.*";
        char* const arguments[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
        ::execv(self.c_str(), arguments);
        ::_exit(101);
    }
    if (child < 0)
        return -1;
    // The inner run ends within its own bounds; this one only keeps a broken one from hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ElevatedHost, OnlyTheInstalledDriverRunsAsRootAndAnyOtherRunsAsTheUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "setting up another user and a set-user-ID command needs root";
    if (!HasLiveBus())
        GTEST_SKIP() << "this machine shows no PCI bus";
    const fs::path installed = fs::path(SLOTWEAVE_TEST_INSTALL_DIR) / "CFGSNAP.sys";
    if (!testsupport::OnlyRootMayChange(installed))
        GTEST_SKIP() << installed << " or a folder above it may be changed by others than root";

    // A folder only root may change, that the user may enter.
    testsupport::TempDir folder;
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    // Root's copy of the installed bytes elsewhere: a user's loop-mounted image shows one so.
    const fs::path rootsCopy = folder / "CFGSNAP.sys";
    fs::copy_file(installed, rootsCopy);
    fs::permissions(rootsCopy,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // A root-owned driver file larger than any driver: the real one, grown (sparsely) to 65 MiB.
    const fs::path huge = folder / "huge.sys";
    fs::copy_file(installed, huge);
    fs::resize_file(huge, (std::uintmax_t(65) << 20));
    fs::permissions(huge,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    const fs::path systemLibrary = "/usr/lib/x86_64-linux-gnu/libmemusage.so";

    const fs::path elevate = folder / "elevate";
    fs::copy_file(testsupport::BinDir() / "slotweave_test_elevate", elevate);
    ASSERT_EQ(::chown(elevate.c_str(), 0, kGroup), 0);
    // Where the command marks that it was run, whether it got its rights or not.
    fs::create_directory(folder / "asked");
    fs::permissions(folder / "asked", fs::perms::all | fs::perms::sticky_bit);
    const fs::path asked = folder / "asked" / "elevate";

    struct Case {
        const char* name;
        const char* expect;
        fs::path driver;
        mode_t permissions;
        fs::path command;
        bool commandAsked;
    };
    // Set-user-ID root, runnable by the user's group; the same program without the bit; a
    // command that is not there, as pkexec is not on a system without polkit's tools; and the
    // files that are not the installed driver, with the command that would make them root.
    std::vector<Case> cases = {
        {"installed, root", "whole", installed, 04750, elevate, true},
        {"installed, refused", "refused", installed, 0750, elevate, true},
        {"installed, no command", "header", installed, 0750, folder / "no-such-pkexec", false},
        {"root's copy elsewhere", "not-installed", rootsCopy, 04750, elevate, false},
        {"huge file", "too-large", huge, 04750, elevate, false},
    };
    if (fs::exists(systemLibrary))
        cases.push_back({"system library", "no-driver", systemLibrary, 04750, elevate, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(elevate.c_str(), c.permissions), 0);
        fs::remove(asked);
        const fs::path log = folder / "inner.log";
        const int status = RunInnerSide(c.expect, c.driver, c.command, log);
        EXPECT_EQ(status, 0) << ReadAll(log);
        EXPECT_NE(ReadAll(log).find("[  PASSED  ] 1 test"), std::string::npos) << ReadAll(log);
        EXPECT_EQ(fs::exists(asked), c.commandAsked) << "whether the elevation command was run";
    }
}

// The inner side: a run of the startup dialog as the user, on the live bus.
class ElevatedHostInnerSide : public StartupRunTest {};

TEST_F(ElevatedHostInnerSide, RunsTheLiveBusAsTheUser)
{
    const char* expectSetting = std::getenv(kExpect);
    const char* driver = std::getenv(kDriver);
    const char* installedFolder = std::getenv(kInstalled);
    if (expectSetting == nullptr || driver == nullptr || installedFolder == nullptr)
        GTEST_SKIP() << "started by ElevatedHost only";
    ASSERT_NE(::getuid(), 0u) << "the dialog's side runs as the user";
    platform::SetInstalledFolderForTesting(installedFolder);
    const std::string expect = expectSetting;
    const bool whole = expect == "whole";

    // The installed folder is a test's temporary one here, longer than a real one: the note
    // naming it may run past the box's edge.
    m_expectReadableBox = false;
    rememberDriverPath(driver);
    std::vector<std::string> lines;
    const RunResult result = run({}, {}, [&](CSlotweaveDlg& sheet) {
        ASSERT_GE(sheet.GetPageCount(), 2);
        ASSERT_EQ(sheet.SetActivePage(1), ui::TRUE);
        auto* dump = dynamic_cast<ui::ListBox*>(sheet.GetPage(1)->GetDlgItem(1026));
        ASSERT_NE(dump, nullptr);
        for (int i = 0; i < dump->GetCount(); ++i)
            lines.push_back(dump->GetItemAccessibleText(i));
    });
    EXPECT_TRUE(result.childrenAfter.empty()) << "the host, root's or the user's, is gone";
    EXPECT_TRUE(result.servicesAfter.empty());

    // Files that are no driver the user's host can load: the start fails, as the user.
    if (expect == "too-large" || expect == "no-driver") {
        EXPECT_FALSE(result.sheetShown);
        EXPECT_EQ(result.errorBox.rfind("Error starting PCI enumerator", 0), 0u) << result.errorBox;
        if (expect == "too-large") {
            EXPECT_NE(result.errorBox.find("The file is larger than this operation allows."), std::string::npos)
                << result.errorBox;
        }
        return;
    }

    EXPECT_EQ(result.ticks, kAllSteps);
    ASSERT_FALSE(result.recordBytes.empty());
    const std::uint32_t expectedBytes = whole ? 264u : 68u;
    for (std::uint32_t bytes : result.recordBytes)
        EXPECT_EQ(bytes, expectedBytes);
    ASSERT_EQ(lines.size(), 48u);
    EXPECT_EQ(lines.back().find("not read") != std::string::npos, !whole) << lines.back();
    const std::string note = "Only the headers of " + std::to_string(result.records.size()) + " of " +
                             std::to_string(result.records.size()) + " functions were read:";
    if (whole) {
        EXPECT_EQ(result.errorBox, "");
    } else {
        EXPECT_EQ(result.errorBox.rfind(note, 0), 0u) << result.errorBox;
        // Why: the file is not the installed driver, or what the command said; nothing when
        // the command could not be run at all.
        const std::string notInstalled =
            "Full access needs the installed driver:\r\n" + std::string(installedFolder) + "/CFGSNAP.sys";
        const std::string said = "The elevation command said: elevate_as_root: not allowed: Operation not permitted";
        // In full in the box's description; the box itself breaks a long line to fit.
        EXPECT_EQ(result.errorBoxExplanation.find(notInstalled) != std::string::npos, expect == "not-installed")
            << result.errorBoxExplanation;
        EXPECT_EQ(result.errorBoxExplanation.find(said) != std::string::npos, expect == "refused")
            << result.errorBoxExplanation;
    }
    // The header is the function's own, as the user may read it too.
    std::error_code error;
    std::vector<fs::path> functions;
    for (const auto& entry : fs::directory_iterator("/sys/bus/pci/devices", error))
        functions.push_back(entry.path());
    std::sort(functions.begin(), functions.end());
    ASSERT_FALSE(functions.empty());
    std::ifstream config(functions.front() / "config", std::ios::binary);
    char header[64] = {};
    config.read(header, sizeof header);
    EXPECT_EQ(std::memcmp(header, result.records.front().configSpace, sizeof header), 0);
}

} // namespace
