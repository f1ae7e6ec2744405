// SPDX-License-Identifier: GPL-2.0-or-later
// The driver file: its check, the file dialog that asks for another one, and the "Driver"
// controls with which the user tests and stores a path for the next start.

#include "startup/pci_startup.h"

#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/win32_errors.h"
#include "startup/answering_folder.h"
#include "startup/driver_path_check.h"
#include "startup/startup_ids.h"
#include "ui/file_dialog.h"
#include "ui/resources.h"

#include <cstdlib>

using namespace startup;

win32::BOOL CPCIStartup::CheckDriverFile(const std::string& path, ui::UINT* reason)
{
    // A check that has not answered within the wait is refused for the step it is on; its real
    // answer, when it comes, is shown by OnDriverPathChecked if the edit still holds the path.
    const std::optional<win32::UINT> refusal = m_pathChecker.check(path).refusal;
    if (!refusal)
        return win32::TRUE;
    if (reason != nullptr)
        *reason = *refusal;
    return win32::FALSE;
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
    ui::UINT reason = 0;
    bool told = false;
    while (!CheckDriverFile(path, &reason)) {
        const std::string why = ui::LoadString(reason).value_or(std::string());
        m_errorBox.SetWindowText(why + "\r\n" + path);
        m_refusalNote = why + ": " + path;
        told = true;
        const win32::BOOL chosen = BrowseForDriver(path);
        m_refusalNote.clear();
        if (!chosen)
            return win32::FALSE;
    }
    if (told)
        m_errorBox.SetWindowText(std::string());
    return win32::TRUE;
}

void CPCIStartup::UpdateControls(ui::UINT* reason)
{
    const ui::BOOL idle = m_running ? ui::FALSE : ui::TRUE;
    m_driverGroup.EnableWindow(idle);
    m_driverPath.EnableWindow(idle);
    m_browse.EnableWindow(idle);

    const std::string text = m_driverPath.GetWindowText();
    win32::BOOL ok = idle && !text.empty();
    if (reason != nullptr)
        *reason = 0;
    if (ok)
        ok = CheckDriverFile(text, reason);
    m_change.EnableWindow(ok ? ui::TRUE : ui::FALSE);
}

void CPCIStartup::OnDriverPathChanged()
{
    ui::UINT reason = 0;
    UpdateControls(&reason);
    m_errorBox.SetWindowText(reason != 0 ? ui::LoadString(reason).value_or(std::string()) : std::string());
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

void CPCIStartup::ShowDriverPathVerdict(const std::optional<win32::UINT>& refusal)
{
    m_change.EnableWindow(refusal ? ui::FALSE : ui::TRUE);
    m_errorBox.SetWindowText(refusal ? ui::LoadString(*refusal).value_or(std::string()) : std::string());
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
    if (const std::string report = SettingsReport(kStringPathNotStored, failure, path); !report.empty())
        m_errorBox.SetWindowText(report);
}
