// SPDX-License-Identifier: GPL-2.0-or-later
// The driver file: its check, the file dialog that asks for another one, and the "Driver"
// controls with which the user tests and stores a path for the next start.

#include "startup/pci_startup.h"

#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/wait_pump.h"
#include "platform/win32_errors.h"
#include "startup/answering_folder.h"
#include "startup/driver_path_check.h"
#include "startup/startup_ids.h"
#include "ui/file_dialog.h"
#include "ui/resources.h"

#include <chrono>
#include <cstdlib>

using namespace startup;

namespace {

// At start a path is waited for as long as a driver start may take: a disk spinning up answers
// within that, and only an answer refuses a path.
constexpr std::chrono::seconds kInstallPatience{10};

// What a refusal has to add to its reason: who holds a file that "No file of this name" is
// said of, or that the file system never answered.
BoxText RefusalCause(const std::string& path, const PathRefusal& refusal)
{
    if (refusal.inUse)
        return InUseLine(path, refusal.holder);
    if (refusal.reason == kNoAnswer)
        return NoAnswerLine(path, static_cast<int>(kInstallPatience.count()));
    return {};
}

// The reason's text, with the cause on a line below it when there is one.
BoxText VerdictText(const std::string& path, const std::optional<PathRefusal>& refusal)
{
    if (!refusal)
        return {};
    const std::string why = ui::LoadString(refusal->reason).value_or(std::string());
    const BoxText cause = refusal->inUse ? RefusalCause(path, *refusal) : BoxText();
    if (cause.empty())
        return why;
    return {why + "\r\n" + cause.shown, why + "\r\n" + cause.full};
}

} // namespace

win32::BOOL CPCIStartup::CheckDriverFile(const std::string& path, ui::UINT* reason)
{
    const std::optional<PathRefusal> refusal = CheckDriverPath(path);
    if (!refusal)
        return win32::TRUE;
    if (reason != nullptr)
        *reason = refusal->reason;
    return win32::FALSE;
}

std::optional<PathRefusal> CPCIStartup::CheckDriverPath(const std::string& path)
{
    // During the run the check is the install step's: it is waited for, with the window kept
    // alive, and one that never answers is refused as such. After it, a check that has not
    // answered within a short wait is refused for the step it is on; its real answer, when it
    // comes, is shown by OnDriverPathChecked if the edit still holds the path.
    if (!m_running)
        return m_pathChecker.check(path).refusal;
    // Exit or the close box during the wait ends it: the run ends after this step.
    const CheckAnswer answer = m_pathChecker.check(path, kInstallPatience, [this] {
        platform::PumpIfDue();
        return m_endRequested == 0;
    });
    if (answer.late)
        return PathRefusal(kNoAnswer);
    return answer.refusal;
}

win32::BOOL CPCIStartup::BrowseForDriver(std::string& path)
{
    if (path.empty())
        path = kDefaultDriverPath;
    const std::string filter = ui::LoadString(kStringDriverFilter).value_or(std::string());
    const std::string title = ui::LoadString(kStringDriverDialogTitle).value_or(std::string());

    // Not where the remembered folder lies when its file system does not answer.
    const char* home = std::getenv("HOME");
    const std::string start = PathInAnsweringFolder(path, home != nullptr && *home != '\0' ? home : "/");
    ui::FileDialog dialog(".sys", start, filter);
    dialog.SetTitle(title);
    dialog.SetNote(m_refusalNote);
    const int result = dialog.DoModal();
    if (result == ui::IDOK) {
        path = dialog.GetPathName();
        return win32::TRUE;
    }
    if (result == ui::IDCANCEL || result == 0)
        win32::SetLastError(win32::ERROR_FILE_NOT_FOUND);
    return win32::FALSE;
}

win32::BOOL CPCIStartup::ValidateDriverPath(std::string& path)
{
    // The user learns why the file dialog opens: the reason the path was refused and the path,
    // in the dialog itself (it covers the startup dialog) and in the error box.
    // A cause below the reason (the file is another run's) goes into the report if the user
    // cancels.
    bool told = false;
    m_refusalCause = {};
    while (const std::optional<PathRefusal> refusal = CheckDriverPath(path)) {
        const std::string why = ui::LoadString(refusal->reason).value_or(std::string());
        m_refusalCause = RefusalCause(path, *refusal);
        std::string shown = why + "\r\n" + BaseName(path);
        std::string full = why + "\r\n" + path;
        m_refusalNote = why + ": " + path;
        if (refusal->inUse) {
            shown += "\r\n" + m_refusalCause.shown;
            full += "\r\n" + m_refusalCause.full;
            m_refusalNote += "\n" + m_refusalCause.full;
        }
        ShowInErrorBox({shown, full});
        told = true;
        // The user has asked to leave: no file dialog, the run ends as after a cancel.
        if (m_endRequested != 0) {
            m_refusalCause = {};
            win32::SetLastError(win32::ERROR_FILE_NOT_FOUND);
            return win32::FALSE;
        }
        const win32::BOOL chosen = BrowseForDriver(path);
        m_refusalNote.clear();
        if (!chosen)
            return win32::FALSE;
    }
    m_refusalCause = {};
    if (told)
        ShowInErrorBox(std::string());
    return win32::TRUE;
}

void CPCIStartup::UpdateControls(ui::UINT* reason)
{
    std::optional<PathRefusal> refusal;
    UpdateControls(reason, refusal);
}

void CPCIStartup::UpdateControls(ui::UINT* reason, std::optional<PathRefusal>& refusal)
{
    const ui::BOOL idle = m_running ? ui::FALSE : ui::TRUE;
    m_driverGroup.EnableWindow(idle);
    m_driverPath.EnableWindow(idle);
    m_browse.EnableWindow(idle);

    const std::string text = m_driverPath.GetWindowText();
    win32::BOOL ok = idle && !text.empty();
    if (reason != nullptr)
        *reason = 0;
    refusal.reset();
    if (ok) {
        refusal = CheckDriverPath(text);
        ok = refusal ? win32::FALSE : win32::TRUE;
        if (refusal && reason != nullptr)
            *reason = refusal->reason;
    }
    m_change.EnableWindow(ok ? ui::TRUE : ui::FALSE);
}

void CPCIStartup::OnDriverPathChanged()
{
    std::optional<PathRefusal> refusal;
    UpdateControls(nullptr, refusal);
    ShowInErrorBox(VerdictText(m_driverPath.GetWindowText(), refusal));
}

ui::LRESULT CPCIStartup::OnDriverPathChecked(ui::WPARAM, ui::LPARAM)
{
    const std::string text = m_driverPath.GetWindowText();
    const auto late = m_pathChecker.takeLateAnswer(text);
    // An answer for a text the edit no longer holds, or one that came during the run, is old.
    if (!late || m_running || text.empty())
        return 0;
    ShowDriverPathVerdict(*late);
    return 0;
}

void CPCIStartup::ShowDriverPathVerdict(const std::optional<PathRefusal>& refusal)
{
    m_change.EnableWindow(refusal ? ui::FALSE : ui::TRUE);
    ShowInErrorBox(VerdictText(m_driverPath.GetWindowText(), refusal));
}

void CPCIStartup::ShowInErrorBox(const BoxText& text)
{
    m_boxText = text;
    m_errorBox.SetWindowText(text.shown);
    // Set again in case the text was the one shown already, which raises no change.
    OnErrorBoxChanged();
}

void CPCIStartup::OnErrorBoxChanged()
{
    const std::string shown = m_errorBox.GetWindowText();
    m_errorBox.SetExplanation(shown == m_boxText.shown ? m_boxText.full : shown);
}

void CPCIStartup::OnBrowse()
{
    std::string path = m_driverPath.GetWindowText();
    if (BrowseForDriver(path))
        m_driverPath.SetWindowText(path);
}

void CPCIStartup::OnChange()
{
    const std::string path = m_driverPath.GetWindowText();
    if (path.empty())
        return;
    // Stored for the next start; the current run is not affected. A path that could not be
    // kept is reported: the user would otherwise take it as stored.
    const win32::DWORD failure = StoreDriverPath(path) ? 0 : win32::GetLastError();
    if (const BoxText report = SettingsReport(kStringPathNotStored, failure, path); !report.empty())
        ShowInErrorBox(report);
}
