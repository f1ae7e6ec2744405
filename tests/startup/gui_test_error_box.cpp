// SPDX-License-Identifier: GPL-2.0-or-later
// The error box as the user sees it: about three lines of some fifty characters that never
// wrap. Every report and note the run can write must be readable there: each line whole, a
// scroll bar when (and only when) the text is taller than the box, and the full text, whole
// paths included, as the box's tooltip and its description for assistive technology.

#include "tests/startup/startup_fixture.h"

#include "browser/format_text.h"
#include "platform/driver_host.h"
#include "platform/driver_host_location.h"
#include "platform/message_table.h"
#include "platform/win32_errors.h"
#include "startup/elevation_note.h"

#include <QAccessible>
#include <QPlainTextEdit>

using namespace startuptest;

namespace {

class ErrorBox : public StartupRunTest {
protected:
    ErrorBox() { rememberDriverPath(driverImage("test_no_record.sys")); }

    // Runs `check` on the real dialog once its run is over.
    void onDialog(const std::function<void(CPCIStartup&)>& check) { run({}, check); }
};

// The most a real bus can hold, and the largest process id Linux gives.
constexpr unsigned kWholeDomain = 65536;
constexpr int kLargestPid = 4194304;

TEST_F(ErrorBox, EveryReportAndNoteIsReadableInTheBoxAsItIs)
{
    const std::string home = "/home/somebody/.config/Orvane/Slotweave/";
    const std::string headerOnly = browser::FormatText(text(351), 9999u, 9999u);
    const struct {
        const char* name;
        std::string shown;
        int lines;
    } cases[] = {
        {"a failed start without its host",
         CPCIStartup::ComposeReport(win32::ERROR_FILE_NOT_FOUND, 106,
                                    startup::MissingHostLine(platform::kDriverHostProgram))
             .shown,
         3},
        {"a driver file another run holds",
         CPCIStartup::ComposeReport(win32::ERROR_FILE_NOT_FOUND, 105,
                                    startup::InUseLine("/opt/slotweave/CFGSNAP.sys", kLargestPid))
             .shown,
         3},
        {"a driver file whose file system never answered",
         CPCIStartup::ComposeReport(win32::ERROR_FILE_NOT_FOUND, 105,
                                    startup::NoAnswerLine("/mnt/spinning/CFGSNAP.sys", 10))
             .shown,
         3},
        {"a saved bus refused at a line",
         CPCIStartup::ComposeReport(
             win32::ERROR_INVALID_DATA, 115,
             startup::SavedBusRefusal("/home/somebody/saved buses/cfgsnap_malformed.txt, line 123456: function "
                                      "0000:00:1f.3 was already listed at line 123455",
                                      "/home/somebody/saved buses/cfgsnap_malformed.txt"))
             .shown,
         5},
        {"the settings kept locked",
         CPCIStartup::ComposeReport(win32::ERROR_BUSY, 341,
                                    startup::BoxText("registry.sqlite3 is kept locked by another program"))
             .shown,
         3},
        {"the settings moved aside",
         CPCIStartup::ComposeReport(win32::ERROR_BADDB, 342,
                                    startup::BoxText("Kept as registry.sqlite3.damaged-20261225-173550-12"))
             .shown,
         3},
        {"the scan stopped",
         CPCIStartup::ComposeReport(win32::ERROR_INVALID_DATA, 352, browser::FormatText(text(353), kWholeDomain)), 5},
        {"a saved bus larger than one run shows",
         CPCIStartup::ComposeReport(win32::ERROR_MORE_DATA, 352,
                                    browser::FormatText(text(358), 999999u, kWholeDomain)),
         4},
        {"the header-only note", headerOnly, 5},
        {"the header-only note and why the installed driver is needed",
         headerOnly + "\r\n" +
             startup::ElevationNote({platform::Elevation::NotInstalled, {}}, platform::InstalledDriverImagePath()),
         7},
        {"the header-only note and what the elevation command said",
         headerOnly + "\r\n" +
             startup::BreakLines(startup::ElevationNote(
                 {platform::Elevation::Refused,
                  "Error getting authority: Error initializing authority: Could not connect: No such file or "
                  "directory"},
                 {})),
         8},
    };
    // Checked once the run is over: what fails inside it is told where the run's output is kept.
    std::vector<ErrorBoxView> views;
    std::vector<ErrorBoxView> systemTexts;
    onDialog([&](CPCIStartup& dialog) {
        for (const auto& c : cases) {
            dialog.GetDlgItem(1004)->SetWindowText(c.shown);
            views.push_back(ViewErrorBox(dialog));
        }
        // The system's text for every code the layer sets, as the second line of a report.
        for (win32::DWORD code = 0; code < 0x10000; ++code) {
            if (!platform::MessageText(code))
                continue;
            dialog.GetDlgItem(1004)->SetWindowText(report(105, code));
            systemTexts.push_back(ViewErrorBox(dialog));
        }
    });
    ASSERT_EQ(views.size(), std::size(cases));
    for (std::size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(views[i].lines, cases[i].lines) << views[i].text;
        ExpectReadable(views[i]);
    }
    EXPECT_GT(systemTexts.size(), 50u);
    for (const ErrorBoxView& view : systemTexts)
        ExpectReadable(view);
}

TEST_F(ErrorBox, IsNamedAndCarriesTheFullTextAsItsDescriptionAndTooltip)
{
    const std::string dump = "/home/somebody/a folder with a long name/saved buses/cfgsnap_malformed.txt";
    const startup::BoxText detail =
        startup::SavedBusRefusal(dump + ", line 7: offset 80000000 lies beyond the 4096 bytes", dump);
    std::string name;
    std::string description;
    std::string tooltip;
    std::string afterTyping;
    onDialog([&](CPCIStartup& dialog) {
        dialog.ReportError(win32::ERROR_INVALID_DATA, 115, detail);
        QWidget* box = dialog.GetDlgItem(1004)->widget();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(face, nullptr);
        name = face->text(QAccessible::Name).toStdString();
        description = face->text(QAccessible::Description).toStdString();
        tooltip = box->toolTip().toStdString();
        // Text that the program did not write (the box is not read-only) is its own description.
        dialog.GetDlgItem(1004)->SetWindowText("typed");
        afterTyping = dialog.GetDlgItem(1004)->GetExplanation();
    });
    EXPECT_EQ(name, "Error");
    EXPECT_EQ(detail.shown, "Line 7 of cfgsnap_malformed.txt:\r\noffset 80000000 lies beyond the 4096 bytes");
    EXPECT_EQ(description,
              report(115, win32::ERROR_INVALID_DATA, dump + ", line 7: offset 80000000 lies beyond the 4096 bytes"));
    EXPECT_EQ(tooltip, description);
    EXPECT_EQ(afterTyping, "typed");
}

TEST_F(ErrorBox, ShowsAScrollBarOnlyWhileItsTextIsTaller)
{
    std::vector<ErrorBoxView> views;
    onDialog([&](CPCIStartup& dialog) {
        for (const char* shown : {"one", "one\r\ntwo\r\nthree", "one\r\ntwo\r\nthree\r\nfour", "", "one\r\ntwo"}) {
            dialog.GetDlgItem(1004)->SetWindowText(shown);
            views.push_back(ViewErrorBox(dialog));
        }
    });
    std::vector<bool> scrollBars;
    for (const ErrorBoxView& view : views) {
        ExpectReadable(view);
        scrollBars.push_back(view.scrollBar);
    }
    EXPECT_EQ(scrollBars, (std::vector<bool>{false, false, true, false, false}));
}

} // namespace
