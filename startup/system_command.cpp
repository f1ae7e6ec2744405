// SPDX-License-Identifier: GPL-2.0-or-later
#include "startup/pci_startup.h"

#include "browser/about_dialog.h"
#include "browser/window_menu.h"

void CPCIStartup::OnSysCommand(ui::UINT nID, ui::LPARAM lParam)
{
    if (IsAboutCommand(nID)) {
        CAboutDlg about;
        about.DoModal();
    } else {
        Dialog::OnSysCommand(nID, lParam);
    }
}
