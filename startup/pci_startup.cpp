// SPDX-License-Identifier: GPL-2.0-or-later
#include "startup/pci_startup.h"

#include "browser/window_keys.h"
#include "browser/window_menu.h"
#include "startup/startup_ids.h"
#include "ui/registered_message.h"
#include "ui/resources.h"

#include <QWidget>

using namespace startup;

// The GUID is the program's own, so no other program's message can start the run.
const ui::UINT UWM_RUN = ui::RegisterWindowMessageA("UWM_RUN-{6F2A9C14-3B7E-4D21-9A85-C0D4E1F27B63}");

namespace {
// What assistive technology calls the error box, which has no label of its own.
constexpr const char* kErrorBoxName = "Error";
// Posted from a driver-path check's own thread when its late answer has arrived.
const ui::UINT UWM_PATH_CHECKED = ui::RegisterWindowMessageA("UWM_PATH_CHECKED-{6F2A9C14-3B7E-4D21-9A85-C0D4E1F27B63}");
} // namespace

CPCIStartup::CPCIStartup(ui::Window* parent) : Dialog(130, parent)
{
    MapMessage(UWM_RUN, &CPCIStartup::OnRun);
    MapMessage(UWM_PATH_CHECKED, &CPCIStartup::OnDriverPathChecked);
    MapCommand(kBrowseButton, ui::BN_CLICKED, &CPCIStartup::OnBrowse);
    MapCommand(kChangeButton, ui::BN_CLICKED, &CPCIStartup::OnChange);
    MapCommand(kDriverPath, ui::EN_CHANGE, &CPCIStartup::OnDriverPathChanged);
    MapCommand(kErrorBox, ui::EN_CHANGE, &CPCIStartup::OnErrorBoxChanged);
}

CPCIStartup::~CPCIStartup() = default;

void CPCIStartup::DoDataExchange(ui::DataExchange& dx)
{
    Dialog::DoDataExchange(dx);
    dx.Bind(kExitButton, m_exit);
    dx.Bind(kStepOpenManager, m_stepOpenManager);
    dx.Bind(kStepInstall, m_stepInstall);
    dx.Bind(kStepStart, m_stepStart);
    dx.Bind(kErrorBox, m_errorBox);
    dx.Bind(kStepScan, m_stepScan);
    dx.Bind(kStepStop, m_stepStop);
    dx.Bind(kStepRemove, m_stepRemove);
    dx.Bind(kProgressBar, m_progress);
    dx.Bind(kStepOpenDevice, m_stepOpenDevice);
    dx.Bind(kStatusLine, m_status);
    dx.Bind(kDriverGroup, m_driverGroup);
    dx.Bind(kDriverPath, m_driverPath);
    dx.Bind(kChangeButton, m_change);
    dx.Bind(kBrowseButton, m_browse);
}

ui::BOOL CPCIStartup::OnInitDialog()
{
    Dialog::OnInitDialog();
    m_running = win32::FALSE;
    m_progress.ShowWindow(ui::SW_HIDE);
    // The box shows about three lines: a longer report gets a scroll bar, and the whole of it,
    // long paths included, is read out and shown as the box's tooltip.
    m_errorBox.SetAccessibleName(kErrorBoxName);
    m_errorBox.ShowVerticalScrollBarWhenNeeded();

    const QIcon icon = ApplicationIcon();
    AppendAboutItem(GetSystemMenu());

    SetIcon(icon, ui::TRUE);
    SetIcon(icon, ui::FALSE);
    PostMessage(UWM_RUN, 0, 0);
    m_pathChecker.setLateAnswerReady([this] { PostMessage(UWM_PATH_CHECKED, 0, 0); });
    m_exit.SetWindowText(ui::LoadString(kStringExit).value_or(std::string()));
    // Ctrl+Q is Exit, F1 the About box.
    if (QWidget* window = widget()) {
        browser::AddWindowKey(*window, QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { m_exit.Click(); });
        browser::AddAboutKey(*window);
    }
    m_status.SetWindowText("");
    UpdateControls();
    return ui::TRUE;
}

void CPCIStartup::OnDestroy()
{
    // Before the window goes: a late check must not post to it afterwards.
    m_pathChecker.setLateAnswerReady(nullptr);
    Dialog::OnDestroy();
}

// During a run the dialog ends only after the run's clean-up: the request is kept until then.
void CPCIStartup::OnOK()
{
    if (m_running) {
        m_endRequested = ui::IDOK;
        return;
    }
    Dialog::OnOK();
}

void CPCIStartup::OnCancel()
{
    if (m_running) {
        if (m_endRequested == 0)
            m_endRequested = ui::IDCANCEL;
        return;
    }
    Dialog::OnCancel();
}
