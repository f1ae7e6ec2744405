// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The application object: it owns no window of its own and runs the startup dialog modally as
// the main window; when that dialog closes, the program ends.

#include "ui/application.h"

class CSlotweaveApp : public ui::Application {
public:
    CSlotweaveApp();
    ~CSlotweaveApp() override;

    // Runs the startup dialog and returns FALSE, so that no message loop follows.
    ui::BOOL StartUp() override;
};

// The one application object, constructed during static initialisation.
extern CSlotweaveApp theApp;
