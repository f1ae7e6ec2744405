// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The About box: the program's name and version, opened from the window menus of the startup
// dialog and of the browser sheet. It binds no control and does nothing of its own.

#include "ui/dialog.h"

class CAboutDlg : public ui::Dialog {
public:
    CAboutDlg();
    ~CAboutDlg() override;

protected:
    void DoDataExchange(ui::DataExchange& dx) override;
};
