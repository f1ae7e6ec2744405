// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/about_dialog.h"

CAboutDlg::CAboutDlg() : Dialog(100, nullptr) {}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::DoDataExchange(ui::DataExchange& dx)
{
    Dialog::DoDataExchange(dx);
}
