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
