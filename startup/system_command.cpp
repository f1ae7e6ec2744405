#include "startup/pci_startup.h"

#include "browser/about_dialog.h"
#include "startup/startup_ids.h"

void CPCIStartup::OnSysCommand(ui::UINT nID, ui::LPARAM lParam)
{
    if ((nID & 0xFFF0) == startup::IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else {
        Dialog::OnSysCommand(nID, lParam);
    }
}
