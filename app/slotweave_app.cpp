// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/slotweave_app.h"

#include "browser/window_menu.h"
#include "startup/pci_startup.h"

CSlotweaveApp theApp;

CSlotweaveApp::CSlotweaveApp() : Application(nullptr)
{
    // The framework's Help command goes to its default handler; there is no help of our own.
    MapCommand(ui::ID_HELP, &ui::Application::OnHelp);
    // The startup dialog and the browser show it.
    PreloadIcon(kApplicationIconId);
}

CSlotweaveApp::~CSlotweaveApp() = default;

ui::BOOL CSlotweaveApp::StartUp()
{
    Enable3dLook();
    {
        CPCIStartup dialog(nullptr);
        SetMainWindow(&dialog);
        dialog.DoModal();
        SetMainWindow(nullptr);
    }
    return ui::FALSE;
}
