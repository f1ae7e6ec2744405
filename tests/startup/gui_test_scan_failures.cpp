// SPDX-License-Identifier: GPL-2.0-or-later
// A scan that fails says what happened: the real driver on saved buses that it refuses, its
// reason on the error box's detail line, below the file's name, and the run ending cleanly.

#include "tests/startup/startup_fixture.h"

#include <optional>

#include "platform/service_manager_testing.h"
#include "platform/win32_errors.h"
#include "res/string_table.h"

#include <fstream>

#include <sys/stat.h>

using namespace startuptest;

namespace {

class ScanFailure : public StartupRunTest {
protected:
    // Runs the real driver, found under its default name, on the saved bus `dump`.
    RunResult runOnDump(const std::string& dump)
    {
        testsupport::ScopedEnv saved("CFGSNAP_DUMP", dump);
        rememberDriverPath(driverImage("CFGSNAP.sys"));
        return run();
    }

    std::string writeDump(const std::string& content)
    {
        const std::string path = (m_home / "saved bus.txt").string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::string report(win32::DWORD code, const std::string& detail)
    {
        return std::string(res::FindString(115).value()) + "\r\n" + systemText(code) + "\r\n" + detail;
    }
    // The box names the file by its base name, the line number first, and breaks the reason to
    // fit; its description holds the driver's words as they are, with the whole path.
    static void expectReport(const RunResult& result, win32::DWORD code, const std::string& shown,
                             const std::string& full)
    {
        EXPECT_EQ(result.errorBox, report(code, shown));
        EXPECT_EQ(result.errorBoxExplanation, report(code, full));
    }
};

TEST_F(ScanFailure, TheTwoLineCrashIsReportedWithTheFileAndTheLine)
{
    const std::string dump = writeDump("00:00.0 x\n80000000: 00\n");
    const RunResult result = runOnDump(dump);

    expectReport(result, win32::ERROR_INVALID_DATA,
                 "Line 2 of saved bus.txt:\r\noffset 80000000 lies beyond the 4096 bytes of\r\nconfiguration space",
                 dump + ", line 2: offset 80000000 lies beyond the 4096 bytes of configuration space");
    EXPECT_EQ(result.ticks, kAllSteps);
    EXPECT_FALSE(result.sheetShown);
    EXPECT_TRUE(result.servicesAfter.empty());
    EXPECT_EQ(win32::testing::OpenFileHandleCount(), 0u);
}

TEST_F(ScanFailure, WhatIsNotASavedBusSaysWhatItIs)
{
    const std::string fifo = (m_home / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string noHex = dataFile("machine_kvm_vvv_no_hex.txt");
    const std::string folder = m_home.path().string();
    const struct {
        std::string dump;
        win32::DWORD code;
        std::string shown;
        std::string full;
    } cases[] = {
        {folder, win32::ERROR_DIRECTORY, m_home.path().filename().string() + ":\r\na folder, not a saved bus",
         folder + ": a folder, not a saved bus"},
        {fifo, win32::ERROR_OPEN_FAILED, "fifo:\r\na FIFO, not a regular file", fifo + ": a FIFO, not a regular file"},
        {noHex, win32::ERROR_INVALID_DATA,
         "Line 1 of machine_kvm_vvv_no_hex.txt:\r\nfunction 0000:00:00.0 has no configuration bytes\r\n(was the "
         "listing made without -x?)",
         noHex + ", line 1: function 0000:00:00.0 has no configuration bytes (was the listing made without -x?)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dump);
        win32::testing::ResetServiceManager();
        const RunResult result = runOnDump(c.dump);
        expectReport(result, c.code, c.shown, c.full);
        EXPECT_TRUE(result.servicesAfter.empty());
    }
}

} // namespace

namespace {

// The saved bus's reason belongs to the scan's report: when the manager cannot be opened again to
// stop the driver, that report stands alone.
TEST_F(ScanFailure, ALaterFailuresReportCarriesNoDetailOfAnEarlierOne)
{
    const std::string dump = writeDump("00:00.0 x\n80000000: 00\n");
    std::optional<win32::testing::ScopedOpenSCManagerFailure> refuse;
    testsupport::ScopedEnv saved("CFGSNAP_DUMP", dump);
    rememberDriverPath(driverImage("CFGSNAP.sys"));
    const RunResult result = run([&](int ticked) {
        if (ticked == 1036)
            refuse.emplace(win32::ERROR_ACCESS_DENIED);
    });
    EXPECT_EQ(result.errorBox, startuptest::report(104, win32::ERROR_ACCESS_DENIED));
    EXPECT_EQ(result.errorBoxExplanation, result.errorBox);
    EXPECT_EQ(result.greyed, std::set<int>({1038}));
}

} // namespace
