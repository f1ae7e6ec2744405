// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The startup dialog, the application's main window. As soon as it is on screen it runs the
// driver's whole life cycle once, by itself: open the service control manager, install and
// start CFGSNAP, open its device, read one record per PCI function, close the device, show the
// records, stop and remove the driver. Each step ticks a box; a failure is written into the
// error box, the boxes of skipped steps are greyed and the run resumes at the matching clean-up.

#include "cfgsnap/cfgsnap_ioctl.h"
#include "platform/win32_types.h"
#include "startup/box_text.h"
#include "startup/driver_path_check_worker.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/progress_bar.h"
#include "ui/static_text.h"

#include <string>

class CIndex;
class CSlotweaveDlg;

// The message that starts the run; registered during static initialisation.
extern const ui::UINT UWM_RUN;

class CPCIStartup : public ui::Dialog {
public:
    explicit CPCIStartup(ui::Window* parent = nullptr);
    ~CPCIStartup() override;

    ui::BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSysCommand(ui::UINT nID, ui::LPARAM lParam) override;
    void OnDestroy() override;

    // Service control; each borrows the manager handle and closes its own service handle.
    static win32::BOOL InstallDriver(win32::SC_HANDLE manager, win32::LPCSTR name, win32::LPCSTR imagePath);
    static win32::BOOL StartDriver(win32::SC_HANDLE manager, win32::LPCSTR name);
    static win32::BOOL StopDriver(win32::SC_HANDLE manager, win32::LPCSTR name);
    static win32::BOOL RemoveDriver(win32::SC_HANDLE manager, win32::LPCSTR name);

    // The system's text for `code` on one line, or string 110 when the system has none.
    static std::string ErrorText(win32::DWORD code);
    // The report's text: the message, the system's text for the code, and the detail if any.
    static std::string ComposeReport(win32::DWORD code, ui::UINT messageId, const std::string& detail);
    // The same with a detail as the box shows it and in full.
    static startup::BoxText ComposeReport(win32::DWORD code, ui::UINT messageId, const startup::BoxText& detail);
    void ReportError(win32::DWORD code, ui::UINT messageId, const startup::BoxText& detail);

    // Stores the driver path for the next start. FALSE, with the reason in the last error, when
    // it could not be stored or could not be read back (a path of more than 255 bytes).
    static win32::BOOL StoreDriverPath(const std::string& path);
    // What the error box should say after the settings were used, or an empty text: that the
    // damaged settings file was moved aside, else that `failure` (a last error, 0 for none) kept
    // the setting from being read (`messageId` 341) or stored (340).
    static startup::BoxText SettingsReport(ui::UINT messageId, win32::DWORD failure, const std::string& path);
    void DisableSkippedSteps(int failedState);

    // Whether `path` may be installed as the driver; on FALSE the reason's string id goes
    // through `reason` when one is given.
    win32::BOOL CheckDriverFile(const std::string& path, ui::UINT* reason = nullptr);
    win32::BOOL BrowseForDriver(std::string& path);
    win32::BOOL ValidateDriverPath(std::string& path);
    void UpdateControls(ui::UINT* reason = nullptr);

protected:
    void DoDataExchange(ui::DataExchange& dx) override;

private:
    ui::LRESULT OnRun(ui::WPARAM wParam, ui::LPARAM lParam);
    void OnBrowse();
    void OnChange();
    void OnDriverPathChanged();
    // UpdateControls that also hands out the whole refusal, for the line below its reason.
    void UpdateControls(ui::UINT* reason, std::optional<startup::PathRefusal>& refusal);
    // The check of CheckDriverFile, with what lies behind a refusal.
    std::optional<startup::PathRefusal> CheckDriverPath(const std::string& path);
    // A check of the path edit's text that outlived the wait has answered.
    ui::LRESULT OnDriverPathChecked(ui::WPARAM wParam, ui::LPARAM lParam);
    void ShowDriverPathVerdict(const std::optional<startup::PathRefusal>& refusal);
    // Replaces the error box's text; `text.full` becomes its tooltip and description.
    void ShowInErrorBox(const startup::BoxText& text);
    // Whatever set the error box's text (a report, a path check, the user typing), its tooltip
    // and description follow: the full form of what the program showed, else the text itself.
    void OnErrorBoxChanged();

    // What the scan met besides its records.
    struct ScanTally {
        unsigned functions = 0;
        unsigned headerOnly = 0;   // records whose device-specific bytes the driver did not read
        bool stoppedEarly = false; // the driver's list went on past kMaxScanFunctions
        unsigned driverTotal = 0;  // when stopped early: how many the driver says it read, if it says
    };
    // No real machine has more functions than one whole PCI domain (256 buses of 32 devices of
    // 8 functions): a driver that goes on past that never ends, and the scan stops there.
    static constexpr unsigned kMaxScanFunctions = 256 * 32 * 8;

    // The scan of state 4: the index page and one device page per record go into the sheet.
    // FALSE when the first request fails, with the last error kept and the driver's own words
    // for the failure, if it has any, in `failureDetail`.
    win32::BOOL ScanBus(win32::HANDLE device, cfgsnap::ScanRecord& buffer, CSlotweaveDlg& sheet, CIndex& indexPage,
                        startup::BoxText& failureDetail, ScanTally& tally);

    ui::Button m_exit;
    ui::CheckBox m_stepOpenManager;
    ui::CheckBox m_stepInstall;
    ui::CheckBox m_stepStart;
    ui::Edit m_errorBox;
    ui::CheckBox m_stepScan;
    ui::CheckBox m_stepStop;
    ui::CheckBox m_stepRemove;
    ui::ProgressBar m_progress;
    ui::CheckBox m_stepOpenDevice;
    ui::StaticText m_status;
    ui::GroupBox m_driverGroup;
    ui::Edit m_driverPath;
    ui::Button m_change;
    ui::Button m_browse;

    win32::BOOL m_running = win32::FALSE;
    // Exit (IDOK) or Escape and the close box (IDCANCEL) during a run; 0 when not asked.
    int m_endRequested = 0;
    // Why the install step's file dialog opens, shown in it; empty when opened by Browse.
    std::string m_refusalNote;
    // What the install step's last refusal of a path had to add to its reason, for the report
    // when the user cancels the file dialog.
    startup::BoxText m_refusalCause;
    // The error box's text as last set by the program, with its full form.
    startup::BoxText m_boxText;
    // Checks run off the GUI thread, so that a file system that does not answer never holds it.
    startup::DriverPathChecker m_pathChecker{startup::StagedDriverFileRefusal};
};
