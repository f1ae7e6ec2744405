// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Drives the startup dialog's real run: real service manager, driver images loaded from real
// files, the registry in a temporary folder, widgets on the offscreen platform.

#include "browser/browser_sheet.h"
#include "startup/pci_startup.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace startuptest {

// How the error box shows its text now: the lines that run past its right edge, and whether
// it shows a vertical scroll bar, which it must exactly when its lines do not all fit.
struct ErrorBoxView {
    std::string text;
    std::vector<std::string> cutLines;
    int lines = 0;
    int visibleLines = 0;
    bool scrollBar = false;
};
ErrorBoxView ViewErrorBox(CPCIStartup& dialog);
// Fails the test unless every line of the box is whole and its scroll bar is shown exactly when
// the text is taller than the box.
void ExpectReadable(const ErrorBoxView& view);

// What a run left behind, read once the status line says it is over.
struct RunResult {
    std::vector<int> ticks; // step boxes in the order they were ticked
    std::set<int> greyed;   // step boxes disabled at the end
    std::string errorBox;
    std::string errorBoxExplanation; // its tooltip and accessible description: the full text
    ErrorBoxView errorBoxView;
    std::string statusLine;
    std::string pathEdit;
    bool changeEnabled = false;
    std::string standardOutput;
    std::vector<std::string> servicesAfter;
    // What the browser sheet held while it was up: its pages' titles (the index first) and the
    // device pages' records.
    bool sheetShown = false;
    bool startupHiddenWhileSheetUp = false;
    std::vector<std::string> pageTitles;
    std::vector<cfgsnap::ScanRecord> records;
    std::vector<std::uint32_t> recordBytes; // how much of each record the driver said it read
    // Processes whose parent is this one once the run is over (a driver host left behind), and
    // this process's open descriptors before and after the run.
    std::vector<int> childrenAfter;
    std::size_t descriptorsBefore = 0;
    std::size_t descriptorsAfter = 0;
    std::vector<std::string> fileDialogInitialNames;
    std::vector<std::string> fileDialogErrorBoxes; // the error box while each file dialog was up
    std::vector<std::string> fileDialogNotes;      // the note each file dialog showed
    int dialogResult = 0;
    bool endedByItself = false; // the user ended the run: the dialog closed after the clean-up
};

// One answer to the file dialog: the file to choose, or nothing to cancel it.
using FileDialogAnswer = std::optional<std::string>;

class StartupRunTest : public ::testing::Test {
protected:
    StartupRunTest();
    ~StartupRunTest() override;

    // The remembered driver path for the next run.
    void rememberDriverPath(const std::string& path);
    [[nodiscard]] std::optional<std::string> rememberedDriverPath() const;

    void answerFileDialog(FileDialogAnswer answer) { m_answers.push_back(std::move(answer)); }

    // Runs the dialog until its run is over. `whenTicked` runs when a given step box is ticked
    // (to cause faults half-way); `afterRun` runs on the dialog once the run is over, before it
    // is closed.
    // `whileSheetUp` runs while the browser is open, before it is closed with its Close button.
    RunResult run(std::function<void(int tickedBox)> whenTicked = {}, std::function<void(CPCIStartup&)> afterRun = {},
                  std::function<void(CSlotweaveDlg&)> whileSheetUp = {});

    // A private copy of the built driver image `name`: other test processes load the same
    // images, and a file that another process holds open is refused as a driver.
    std::string driverImage(const std::string& name);
    static std::string dataFile(const std::string& name);
    static std::string systemText(win32::DWORD code);

    testsupport::TempDir m_home;
    // Whether run() fails a test whose error box is not readable at the end of the run.
    bool m_expectReadableBox = true;

private:
    testsupport::ScopedEnv m_configHome;
    std::deque<FileDialogAnswer> m_answers;
};

// The processes whose parent is this one, and this process's open descriptors.
using testsupport::ChildProcesses;
std::size_t OpenDescriptorCount();

// The status line once the run is over.
inline constexpr const char* kComplete = "Processing complete, you can now exit";

// A text of the string table.
std::string text(unsigned id);

// What the error box holds after a failure: the step's message, the system's text for `code`
// and, when there is one, the detail line.
std::string report(unsigned messageId, win32::DWORD code, const std::string& detail = {});

// The seven step boxes in the order of the steps.
inline const std::vector<int> kAllSteps = {1033, 1034, 1035, 1040, 1036, 1037, 1038};

} // namespace startuptest
