// SPDX-License-Identifier: GPL-2.0-or-later
#include "startup/pci_startup.h"

#include "browser/about_dialog.h"
#include "browser/window_menu.h"

void CPCIStartup::OnSysCommand(ui::UINT nID, ui::LPARAM lParam)
{
    if (IsAboutCommand(nID)) {
        // A modal box in the middle of a run's wait would hold the run up.
        if (m_running)
            return;
        CAboutDlg about;
        about.DoModal();
    } else {
        Dialog::OnSysCommand(nID, lParam);
    }
}
