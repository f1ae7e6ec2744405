// SPDX-License-Identifier: GPL-2.0-or-later
// The run with drivers that misbehave in their host process: each fault is reported in the row
// of the step that met it, the run goes on with its clean-up, and it ends with no host process
// left behind and no descriptor of the run still open. Also the run on a bus whose device-
// specific bytes could not be read.

#include "tests/startup/startup_fixture.h"

#include "browser/device_page.h"
#include "platform/win32_errors.h"
#include "res/string_table.h"
#include "ui/list_box.h"

#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace startuptest;

namespace {

void expectCleanEnd(const RunResult& result)
{
    EXPECT_EQ(result.statusLine, kComplete);
    EXPECT_TRUE(result.childrenAfter.empty()) << "a driver host was left behind";
    EXPECT_EQ(result.descriptorsAfter, result.descriptorsBefore) << "the run left a descriptor open";
}

struct FaultCase {
    const char* name;
    const char* image;
    unsigned message;
    win32::DWORD code;
    std::vector<int> ticks;
    std::set<int> greyed;
    std::vector<std::string> servicesAfter;
};

const std::vector<int> kStartFailed = {1033, 1034, 1035, 1038};
const std::set<int> kSkippedAfterStart = {1040, 1036, 1037};

class DriverFault : public StartupRunTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DriverFault, IsReportedInItsStepsRowAndTheRunEndsCleanly)
{
    rememberDriverPath(driverImage(GetParam().image));
    const RunResult result = run();

    EXPECT_EQ(result.errorBox, report(GetParam().message, GetParam().code));
    EXPECT_EQ(result.ticks, GetParam().ticks);
    EXPECT_EQ(result.greyed, GetParam().greyed);
    EXPECT_EQ(result.servicesAfter, GetParam().servicesAfter);
    expectCleanEnd(result);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, DriverFault,
    ::testing::Values(
        FaultCase{"CrashingConstructor",
                  "test_crash_constructor.sys",
                  106,
                  win32::ERROR_PROCESS_ABORTED,
                  kStartFailed,
                  kSkippedAfterStart,
                  {}},
        FaultCase{"ExitInConstructor",
                  "test_exit_constructor.sys",
                  106,
                  win32::ERROR_PROCESS_ABORTED,
                  kStartFailed,
                  kSkippedAfterStart,
                  {}},
        FaultCase{"BlockingConstructor",
                  "test_block_constructor.sys",
                  106,
                  win32::ERROR_SERVICE_REQUEST_TIMEOUT,
                  kStartFailed,
                  kSkippedAfterStart,
                  {}},
        FaultCase{"ThrowingEntryPoint",
                  "test_throw_entry.sys",
                  106,
                  win32::ERROR_PROCESS_ABORTED,
                  kStartFailed,
                  kSkippedAfterStart,
                  {}},
        FaultCase{"EntryPointOverrunsItsStructure",
                  "test_overrun_entry.sys",
                  106,
                  win32::ERROR_PROCESS_ABORTED,
                  kStartFailed,
                  kSkippedAfterStart,
                  {}},
        FaultCase{"ImageThatCrashesTheLoader",
                  "test_damaged_segment_flags.sys",
                  106,
                  win32::ERROR_PROCESS_ABORTED,
                  kStartFailed,
                  kSkippedAfterStart,
                  {}},
        // The first request meets the death: the device is closed and the service stopped and
        // removed as after any failed first request.
        FaultCase{"HandlerOverrunsItsOutput",
                  "test_overrun_handler.sys",
                  115,
                  win32::ERROR_PROCESS_ABORTED,
                  kAllSteps,
                  {},
                  {}},
        FaultCase{
            "RepliesThatAreNoReplies", "test_garbled_reply.sys", 115, win32::ERROR_INVALID_DATA, kAllSteps, {}, {}},
        // A stop that fails leaves the service installed, as the run always does; its host is
        // gone all the same.
        FaultCase{"HostDiesAtTheStop",
                  "test_crash_unload.sys",
                  108,
                  win32::ERROR_PROCESS_ABORTED,
                  {1033, 1034, 1035, 1040, 1036, 1037},
                  {1038},
                  {"CFGSNAP"}},
        // A host stuck in the driver's clean-up after the unload is killed, and the stop failed.
        FaultCase{"HostHangsAfterTheUnload",
                  "test_hang_destructor.sys",
                  108,
                  win32::ERROR_SERVICE_REQUEST_TIMEOUT,
                  {1033, 1034, 1035, 1040, 1036, 1037},
                  {1038},
                  {"CFGSNAP"}}),
    [](const auto& info) { return std::string(info.param.name); });

class DriverHostRun : public StartupRunTest {};

TEST_F(DriverHostRun, AnEndlessScanIsStoppedAtOneWholePciDomainAndWhatWasReadIsShown)
{
    rememberDriverPath(driverImage("test_endless.sys"));
    const RunResult result = run();

    const std::string detail = "The driver did not end its list of PCI functions:\r\n"
                               "the scan was stopped after 65536, more than a whole\r\n"
                               "PCI domain holds.";
    EXPECT_EQ(result.errorBox, report(352, win32::ERROR_INVALID_DATA, detail));
    EXPECT_EQ(result.ticks, kAllSteps);
    EXPECT_TRUE(result.greyed.empty());
    EXPECT_TRUE(result.sheetShown);
    EXPECT_EQ(result.records.size(), 65536u);
    EXPECT_TRUE(result.servicesAfter.empty());
    expectCleanEnd(result);
}

TEST_F(DriverHostRun, AWholePciDomainThatEndsIsNoError)
{
    rememberDriverPath(driverImage("test_full_domain.sys"));
    const RunResult result = run();

    EXPECT_EQ(result.errorBox, "");
    EXPECT_EQ(result.ticks, kAllSteps);
    EXPECT_EQ(result.records.size(), 65536u);
    expectCleanEnd(result);
}

TEST_F(DriverHostRun, TruncatingTheImageWhileTheSheetIsUpChangesNothing)
{
    const std::string image = driverImage("test_one_record.sys");
    rememberDriverPath(image);
    const RunResult result = run({}, {}, [&](CSlotweaveDlg&) {
        // What a rebuild or a `cp` over the image does to it.
        std::filesystem::resize_file(image, 0);
    });

    EXPECT_TRUE(result.sheetShown);
    EXPECT_EQ(result.errorBox, "");
    EXPECT_EQ(result.ticks, kAllSteps);
    EXPECT_TRUE(result.servicesAfter.empty());
    expectCleanEnd(result);
}

TEST_F(DriverHostRun, AnImageThatCrashesTheLoaderFailsTheStartAndTheNextStartWorksWithAGoodDriver)
{
    const std::string damaged = driverImage("test_damaged_segment_flags.sys");
    const std::string good = driverImage("test_one_record.sys");
    rememberDriverPath(damaged);
    const RunResult first = run({}, [&](CPCIStartup& dialog) {
        // The user types a good driver's path and stores it with Change.
        auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(1044)->widget());
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromStdString(good));
        QTest::mouseClick(dialog.GetDlgItem(1045)->widget(), Qt::LeftButton);
    });
    EXPECT_EQ(first.errorBox.rfind(report(106, win32::ERROR_PROCESS_ABORTED), 0), 0u) << first.errorBox;
    EXPECT_EQ(first.ticks, kStartFailed);
    expectCleanEnd(first);
    EXPECT_EQ(rememberedDriverPath(), good);

    const RunResult next = run();
    EXPECT_EQ(next.errorBox, "");
    EXPECT_EQ(next.ticks, kAllSteps);
    EXPECT_EQ(next.pageTitles, std::vector<std::string>({"&Index", "2:3:1"}));
    expectCleanEnd(next);
}

// A bus of which only the headers could be read: every record says so through its byte count,
// the device page marks the device-specific lines as not read, and the run says why, once.
TEST_F(DriverHostRun, HeaderOnlyRecordsAreMarkedNotReadAndTheRunSaysWhy)
{
    testsupport::ScopedEnv dump("CFGSNAP_DUMP", dataFile("cfgsnap_header_only.txt"));
    rememberDriverPath(driverImage("CFGSNAP.sys"));
    std::vector<std::string> lines;
    const RunResult result = run({}, {}, [&](CSlotweaveDlg& sheet) {
        ASSERT_EQ(sheet.SetActivePage(1), ui::TRUE);
        auto* dump = dynamic_cast<ui::ListBox*>(sheet.GetPage(1)->GetDlgItem(1026));
        ASSERT_NE(dump, nullptr);
        for (int i = 0; i < dump->GetCount(); ++i)
            lines.push_back(dump->GetItemAccessibleText(i));
    });

    EXPECT_EQ(result.recordBytes, std::vector<std::uint32_t>(3, 68u));
    ASSERT_EQ(lines.size(), 48u);
    EXPECT_EQ(lines.front(), "  0:  not read");
    EXPECT_EQ(lines.back(), "188:  not read");
    EXPECT_EQ(result.errorBox, "Only the headers of 3 of 3 functions were read:\r\n"
                               "their device-specific lines read \"not read\".\r\n"
                               "Reading them needs administrator rights (run as\r\n"
                               "root, or allow it through polkit); a bus saved by\r\n"
                               "lspci -x holds none.");
    EXPECT_EQ(result.ticks, kAllSteps);
    expectCleanEnd(result);
}

TEST_F(DriverHostRun, WholeRecordsShowEveryLineAndNoNote)
{
    testsupport::ScopedEnv dump("CFGSNAP_DUMP", dataFile("cfgsnap_bus.txt"));
    rememberDriverPath(driverImage("CFGSNAP.sys"));
    std::string firstLine;
    const RunResult result = run({}, {}, [&](CSlotweaveDlg& sheet) {
        ASSERT_EQ(sheet.SetActivePage(1), ui::TRUE);
        auto* dump = dynamic_cast<ui::ListBox*>(sheet.GetPage(1)->GetDlgItem(1026));
        ASSERT_NE(dump, nullptr);
        firstLine = dump->GetItemAccessibleText(0);
    });
    EXPECT_EQ(result.recordBytes, std::vector<std::uint32_t>(7, 264u));
    EXPECT_EQ(firstLine.find("not read"), std::string::npos) << firstLine;
    EXPECT_EQ(result.errorBox, "");
    expectCleanEnd(result);
}

} // namespace
