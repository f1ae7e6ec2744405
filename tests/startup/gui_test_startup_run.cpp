// SPDX-License-Identifier: GPL-2.0-or-later
// The startup dialog's run through every path of its failure table, on real widgets with real
// driver images and the real service manager.

#include "tests/startup/startup_fixture.h"

#include "pciids/pci_tables.h"
#include "platform/service_manager.h"
#include "platform/service_manager_testing.h"
#include "platform/win32_errors.h"
#include "res/string_table.h"
#include "ui/tree_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

using namespace startuptest;

namespace {

// Creates the service the way another program would have left it installed.
void preinstallService(const std::string& imagePath)
{
    win32::SC_HANDLE manager = win32::OpenSCManagerA(nullptr, nullptr, win32::SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, nullptr);
    win32::SC_HANDLE service =
        win32::CreateServiceA(manager, "CFGSNAP", "CFGSNAP", win32::SERVICE_ALL_ACCESS, win32::SERVICE_KERNEL_DRIVER,
                              win32::SERVICE_DEMAND_START, win32::SERVICE_ERROR_NORMAL, imagePath.c_str(), nullptr,
                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(service, nullptr);
    win32::CloseServiceHandle(service);
    win32::CloseServiceHandle(manager);
}

// Marks the running service for deletion from outside the run, so that it goes away when it
// stops and the run's removal finds nothing to remove.
void deleteServiceBehindTheRun()
{
    win32::SC_HANDLE manager = win32::OpenSCManagerA(nullptr, nullptr, win32::SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, nullptr);
    win32::SC_HANDLE service = win32::OpenServiceA(manager, "CFGSNAP", win32::SERVICE_ALL_ACCESS);
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(win32::DeleteService(service));
    win32::CloseServiceHandle(service);
    win32::CloseServiceHandle(manager);
}

class StartupRun : public StartupRunTest {};

TEST_F(StartupRun, EveryStepSucceedsWithTheRealDriverOnADump)
{
    testsupport::ScopedEnv dump("CFGSNAP_DUMP", dataFile("cfgsnap_bus.txt"));
    // The default path "CFGSNAP.sys" names the driver in the current folder.
    driverImage("CFGSNAP.sys");
    testsupport::ScopedCurrentDir here(m_home.path());
    // The index tree as the sheet opens: each vendor with the number of its device nodes.
    std::vector<std::pair<std::string, int>> vendors;
    std::string caption;
    const RunResult result = run({}, {}, [&](CSlotweaveDlg& sheet) {
        caption = sheet.widget()->windowTitle().toStdString();
        ASSERT_EQ(sheet.GetActiveIndex(), 0);
        ASSERT_TRUE(sheet.GetPage(0)->IsKindOf("CIndex"));
        auto* tree = dynamic_cast<ui::TreeView*>(sheet.GetPage(0)->GetDlgItem(1040));
        ASSERT_NE(tree, nullptr);
        for (ui::HTREEITEM vendor = tree->GetRootItem(); vendor != nullptr; vendor = tree->GetNextSiblingItem(vendor)) {
            int children = 0;
            for (ui::HTREEITEM child = tree->GetChildItem(vendor); child != nullptr;
                 child = tree->GetNextSiblingItem(child))
                ++children;
            vendors.emplace_back(tree->GetItemText(vendor), children - 2);
        }
    });

    EXPECT_EQ(result.ticks, kAllSteps);
    EXPECT_TRUE(result.greyed.empty());
    EXPECT_EQ(result.errorBox, "");
    EXPECT_EQ(result.statusLine, kComplete);
    EXPECT_EQ(result.pathEdit, "CFGSNAP.sys");
    EXPECT_EQ(rememberedDriverPath(), "CFGSNAP.sys");
    EXPECT_NE(result.standardOutput.find("CreateService SUCCESS\n"), std::string::npos);
    EXPECT_TRUE(result.servicesAfter.empty());
    EXPECT_TRUE(result.changeEnabled);
    // The index first, then one page per function in ascending domain, bus, device, function
    // order; the function of domain 1 reads as bus 256.
    EXPECT_TRUE(result.sheetShown);
    EXPECT_TRUE(result.startupHiddenWhileSheetUp);
    EXPECT_EQ(caption, "Slotweave - cfgsnap_bus.txt") << "the caption names the saved bus";
    EXPECT_EQ(result.pageTitles,
              std::vector<std::string>({"&Index", "0:0:0", "0:1:0", "0:31:0", "0:31:3", "2:0:0", "2:0:1", "256:2:0"}));
    ASSERT_EQ(result.records.size(), 7u);
    // Grouped by vendor in the order of each vendor's first function: 8086 (five functions),
    // 1234, then 1af4, which the tables do not list.
    std::string intel, full;
    ASSERT_TRUE(pciids::LookupVendor(0x8086, intel, full));
    std::string other = "Unknown";
    pciids::LookupVendor(0x1234, other, full);
    EXPECT_EQ(vendors, (std::vector<std::pair<std::string, int>>{{intel, 5}, {other, 1}, {"Unknown", 1}}));
    EXPECT_EQ(result.records[0].configSpace[0], 0x86);
    EXPECT_EQ(result.records[0].configSpace[2], 0x37);
    EXPECT_EQ(win32::testing::OpenServiceHandleCount(), 0u);
    EXPECT_EQ(win32::testing::OpenFileHandleCount(), 0u);
}

TEST_F(StartupRun, ManagerThatCannotBeOpenedEndsTheRun)
{
    win32::testing::ScopedOpenSCManagerFailure refuse(win32::ERROR_ACCESS_DENIED);
    const RunResult result = run();

    EXPECT_EQ(result.ticks, std::vector<int>({1033}));
    EXPECT_EQ(result.errorBox, report(104, win32::ERROR_ACCESS_DENIED));
    EXPECT_EQ(result.greyed, std::set<int>({1034, 1035, 1040, 1036, 1037, 1038}));
    EXPECT_EQ(result.statusLine, kComplete);
    EXPECT_TRUE(result.servicesAfter.empty());
    EXPECT_EQ(result.standardOutput, "");
}

TEST_F(StartupRun, CancelledFileDialogReportsFileNotFoundOnTwoLines)
{
    rememberDriverPath((m_home.path() / "missing.sys").string());
    answerFileDialog(std::nullopt);
    const RunResult result = run();

    EXPECT_EQ(result.fileDialogInitialNames.size(), 1u);
    EXPECT_EQ(result.fileDialogErrorBoxes, std::vector<std::string>{"No file of this name\r\nmissing.sys"})
        << "the user learns why the file dialog opens";
    EXPECT_EQ(result.fileDialogNotes,
              std::vector<std::string>{"No file of this name: " + (m_home.path() / "missing.sys").string()});
    EXPECT_EQ(result.ticks, std::vector<int>({1033, 1034}));
    EXPECT_EQ(result.errorBox, report(105, win32::ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(result.greyed, std::set<int>({1035, 1040, 1036, 1037, 1038}));
    EXPECT_EQ(result.pathEdit, "");
    EXPECT_EQ(rememberedDriverPath(), (m_home.path() / "missing.sys").string()) << "nothing is stored";
    EXPECT_TRUE(result.servicesAfter.empty());
    EXPECT_EQ(result.statusLine, kComplete);
}

TEST_F(StartupRun, UnacceptableChoiceReopensTheDialogUntilAGoodFile)
{
    const std::string textFile = (m_home.path() / "notes.sys").string();
    {
        std::ofstream(textFile) << "not a driver\n";
    }
    rememberDriverPath((m_home.path() / "missing.sys").string());
    answerFileDialog(textFile);
    answerFileDialog(driverImage("test_one_record.sys"));
    const RunResult result = run();

    ASSERT_EQ(result.fileDialogInitialNames.size(), 2u);
    EXPECT_EQ(result.fileDialogInitialNames[1], textFile) << "the dialog reopens on the last choice";
    EXPECT_EQ(result.fileDialogErrorBoxes[1], "File is not an executable file\r\nnotes.sys");
    EXPECT_EQ(result.fileDialogNotes[1], "File is not an executable file: " + textFile);
    EXPECT_EQ(result.ticks, kAllSteps);
    EXPECT_EQ(result.errorBox, "");
    EXPECT_EQ(result.pathEdit, driverImage("test_one_record.sys"));
    EXPECT_EQ(rememberedDriverPath(), driverImage("test_one_record.sys"));
}

TEST_F(StartupRun, ExistingServiceFailsTheInstallationAndIsLeftAlone)
{
    const std::string image = driverImage("test_one_record.sys");
    rememberDriverPath(image);
    preinstallService(image);
    const RunResult result = run();

    EXPECT_EQ(result.ticks, std::vector<int>({1033, 1034}));
    EXPECT_EQ(result.errorBox, report(105, win32::ERROR_SERVICE_EXISTS, image));
    EXPECT_EQ(result.greyed, std::set<int>({1035, 1040, 1036, 1037, 1038}));
    EXPECT_EQ(result.servicesAfter, std::vector<std::string>({"CFGSNAP"}));
    EXPECT_EQ(result.standardOutput.find("CreateService"), std::string::npos) << "no diagnostic for 1073";
    EXPECT_EQ(result.statusLine, kComplete);
}

TEST_F(StartupRun, RefusedStartRemovesTheServiceWithoutStopping)
{
    rememberDriverPath(driverImage("test_refuse_start.sys"));
    const RunResult result = run();

    EXPECT_EQ(result.ticks, std::vector<int>({1033, 1034, 1035, 1038}));
    EXPECT_EQ(result.greyed, std::set<int>({1040, 1036, 1037}));
    ASSERT_EQ(result.errorBox.rfind(text(106) + "\r\n", 0), 0u) << result.errorBox;
    EXPECT_EQ(result.errorBox.find("\r\n", text(106).size() + 2), std::string::npos);
    EXPECT_TRUE(result.servicesAfter.empty());
    EXPECT_EQ(result.statusLine, kComplete);
}

TEST_F(StartupRun, ImageWithoutEntryPointTakesTheStartFailurePath)
{
    rememberDriverPath(driverImage("test_no_entry.sys"));
    const RunResult result = run();

    EXPECT_EQ(result.errorBox, report(106, win32::ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(result.ticks, std::vector<int>({1033, 1034, 1035, 1038}));
    EXPECT_EQ(result.greyed, std::set<int>({1040, 1036, 1037}));
    EXPECT_TRUE(result.servicesAfter.empty());
}

TEST_F(StartupRun, DeviceThatCannotBeOpenedIsStoppedAndRemoved)
{
    // A driver that registers a device of another name.
    rememberDriverPath(driverImage("test_echo.sys"));
    const RunResult result = run();

    EXPECT_EQ(result.errorBox, report(107, win32::ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(result.ticks, std::vector<int>({1033, 1034, 1035, 1040, 1037, 1038}));
    EXPECT_EQ(result.greyed, std::set<int>({1036}));
    EXPECT_TRUE(result.servicesAfter.empty());
    EXPECT_EQ(result.statusLine, kComplete);
}

TEST_F(StartupRun, DriverWithoutRecordsIsClosedStoppedAndRemoved)
{
    rememberDriverPath(driverImage("test_no_record.sys"));
    const RunResult result = run();

    ASSERT_EQ(result.errorBox.rfind(text(115) + "\r\n", 0), 0u) << result.errorBox;
    EXPECT_EQ(result.ticks, kAllSteps);
    EXPECT_TRUE(result.greyed.empty());
    EXPECT_FALSE(result.sheetShown) << "a sheet without pages is not run";
    EXPECT_TRUE(result.servicesAfter.empty());
    EXPECT_EQ(win32::testing::OpenFileHandleCount(), 0u) << "the device is closed";
}

TEST_F(StartupRun, ManagerThatCannotBeOpenedAgainLeavesTheServiceInstalled)
{
    rememberDriverPath(driverImage("test_one_record.sys"));
    std::unique_ptr<win32::testing::ScopedOpenSCManagerFailure> refuse;
    const RunResult result = run([&](int ticked) {
        if (ticked == 1036)
            refuse = std::make_unique<win32::testing::ScopedOpenSCManagerFailure>(win32::ERROR_ACCESS_DENIED);
    });
    refuse.reset();

    EXPECT_EQ(result.errorBox, report(104, win32::ERROR_ACCESS_DENIED));
    EXPECT_EQ(result.ticks, std::vector<int>({1033, 1034, 1035, 1040, 1036}));
    EXPECT_EQ(result.greyed, std::set<int>({1038}));
    EXPECT_EQ(result.servicesAfter, std::vector<std::string>({"CFGSNAP"}));
    EXPECT_EQ(result.statusLine, kComplete);
}

TEST_F(StartupRun, RefusedStopLeavesTheServiceInstalled)
{
    rememberDriverPath(driverImage("test_refuse_stop.sys"));
    const RunResult result = run();

    EXPECT_EQ(result.errorBox, report(108, win32::ERROR_INVALID_SERVICE_CONTROL));
    EXPECT_EQ(result.ticks, std::vector<int>({1033, 1034, 1035, 1040, 1036, 1037}));
    EXPECT_EQ(result.greyed, std::set<int>({1038}));
    EXPECT_EQ(result.servicesAfter, std::vector<std::string>({"CFGSNAP"}));
    EXPECT_EQ(result.statusLine, kComplete);
}

TEST_F(StartupRun, FailedRemovalIsReportedAndGreysNothing)
{
    rememberDriverPath(driverImage("test_one_record.sys"));
    const RunResult result = run([](int ticked) {
        if (ticked == 1036)
            deleteServiceBehindTheRun();
    });

    EXPECT_EQ(result.errorBox, report(109, win32::ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_EQ(result.ticks, kAllSteps);
    EXPECT_TRUE(result.greyed.empty());
    EXPECT_TRUE(result.servicesAfter.empty());
    EXPECT_EQ(result.statusLine, kComplete);
}

TEST_F(StartupRun, SecondFailureReplacesTheFirstReport)
{
    // The start is refused (first report), then removal finds the service gone (second).
    rememberDriverPath(driverImage("test_refuse_start.sys"));
    const RunResult result = run([](int ticked) {
        if (ticked == 1035) {
            win32::SC_HANDLE manager = win32::OpenSCManagerA(nullptr, nullptr, win32::SC_MANAGER_ALL_ACCESS);
            win32::SC_HANDLE service = win32::OpenServiceA(manager, "CFGSNAP", win32::SERVICE_ALL_ACCESS);
            win32::DeleteService(service);
            win32::CloseServiceHandle(service);
            win32::CloseServiceHandle(manager);
        }
    });

    EXPECT_EQ(result.errorBox, report(109, win32::ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_EQ(result.greyed, std::set<int>({1040, 1036, 1037}));
}

TEST_F(StartupRun, OneRecordDriverYieldsExactlyOneRecord)
{
    rememberDriverPath(driverImage("test_one_record.sys"));
    std::string caption;
    const RunResult result =
        run({}, {}, [&](CSlotweaveDlg& sheet) { caption = sheet.widget()->windowTitle().toStdString(); });

    EXPECT_EQ(caption, "Slotweave") << "no saved bus, no file in the caption";

    EXPECT_EQ(result.pageTitles, std::vector<std::string>({"&Index", "2:3:1"}));
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].busNumber, 2u);
    EXPECT_EQ(cfgsnap::DeviceNumber(result.records[0].slotNumber), 3u);
    EXPECT_EQ(cfgsnap::FunctionNumber(result.records[0].slotNumber), 1u);
    EXPECT_EQ(result.errorBox, "");
}

TEST_F(StartupRun, ShortRecordsNeverCarryThePreviousFunctionsBytes)
{
    rememberDriverPath(driverImage("test_short_record.sys"));
    const RunResult result = run();

    ASSERT_EQ(result.records.size(), 3u);
    bool secondHasBytes = false;
    for (std::size_t offset = 0x40; offset < 0x100; ++offset) {
        secondHasBytes |= result.records[1].configSpace[offset] != 0;
        EXPECT_EQ(result.records[0].configSpace[offset], 0) << offset;
        EXPECT_EQ(result.records[2].configSpace[offset], 0) << offset;
    }
    EXPECT_TRUE(secondHasBytes);
    EXPECT_EQ(result.records[2].configSpace[0], 0x34) << "the header of the third record is its own";
}

} // namespace

namespace {

// Each function's page title to its parent's, the page title of a bridge or the text of a root
// node, in the index tree as it stands.
void connectionParents(ui::PropertySheet& sheet, ui::TreeView& tree, ui::HTREEITEM parent,
                       std::map<std::string, std::string>& parents)
{
    for (ui::HTREEITEM node = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); node != nullptr;
         node = tree.GetNextSiblingItem(node)) {
        const auto page = static_cast<int>(tree.GetItemData(node));
        if (page != 0) {
            const auto above = static_cast<int>(tree.GetItemData(parent));
            parents[sheet.GetPage(page)->GetTitle()] =
                above != 0 ? sheet.GetPage(above)->GetTitle() : tree.GetItemText(parent);
        }
        connectionParents(sheet, tree, node, parents);
    }
}

TEST_F(StartupRun, BridgesOfASavedBusParentTheirBusesAndCtrlQEndsTheProgramAfterTheCleanUp)
{
    testsupport::ScopedEnv dump("CFGSNAP_DUMP", dataFile("cfgsnap_bridges.txt"));
    driverImage("CFGSNAP.sys");
    testsupport::ScopedCurrentDir here(m_home.path());
    std::map<std::string, std::string> parents;
    const RunResult result = run({}, {}, [&](CSlotweaveDlg& sheet) {
        ui::PropertyPage* index = sheet.GetPage(0);
        auto* tree = dynamic_cast<ui::TreeView*>(index->GetDlgItem(1040));
        auto* byConnection = qobject_cast<QAbstractButton*>(index->GetDlgItem(1051)->widget());
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(byConnection, nullptr);
        byConnection->click();
        connectionParents(sheet, *tree, nullptr, parents);
        QApplication::setActiveWindow(sheet.widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.widget()));
        tree->widget()->setFocus();
        QTest::keyClick(tree->widget(), Qt::Key_Q, Qt::ControlModifier);
    });
    // The root ports on bus 0 lead to buses 1-3 and 4; the switch on bus 1 to 2-3 and its
    // port on bus 2 to 3; nothing leads to bus 0x10; domain 1's root port leads to its bus 5.
    const std::map<std::string, std::string> expected{
        {"0:0:0", "[0000:00]"},  {"0:28:0", "[0000:00]"},  {"0:28:1", "[0000:00]"}, {"0:31:3", "[0000:00]"},
        {"1:0:0", "0:28:0"},     {"2:1:0", "1:0:0"},       {"3:0:0", "2:1:0"},      {"4:0:0", "0:28:1"},
        {"16:0:0", "[0000:10]"}, {"256:0:0", "[0001:00]"}, {"261:0:0", "256:0:0"},
    };
    EXPECT_EQ(parents, expected);
    // Ctrl+Q: the sheet closed, the run cleaned up (the driver stopped and removed), and the
    // dialog ended by itself, as Close and then Exit would have it.
    EXPECT_TRUE(result.sheetShown);
    EXPECT_EQ(result.ticks, kAllSteps);
    EXPECT_TRUE(result.endedByItself);
    EXPECT_TRUE(result.servicesAfter.empty());
}

} // namespace

namespace {

TEST_F(StartupRun, CtrlQInTheDialogIsExit)
{
    testsupport::ScopedEnv dump("CFGSNAP_DUMP", dataFile("cfgsnap_bus.txt"));
    driverImage("CFGSNAP.sys");
    testsupport::ScopedCurrentDir here(m_home.path());
    bool exited = false;
    run({}, [&](CPCIStartup& dialog) {
        QApplication::setActiveWindow(dialog.widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.widget()));
        auto* exit = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(1)->widget());
        ASSERT_NE(exit, nullptr);
        QObject::connect(exit, &QAbstractButton::clicked, exit, [&] { exited = true; });
        QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : dialog.widget();
        QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
    });
    EXPECT_TRUE(exited) << "Ctrl+Q did not work as Exit";
}

} // namespace
