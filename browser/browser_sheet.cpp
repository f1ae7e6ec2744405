// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/browser_sheet.h"

#include "browser/about_dialog.h"
#include "browser/saved_bus_caption.h"
#include "browser/window_menu.h"
#include "ui/application.h"
#include "ui/paint_dc.h"
#include "ui/resources.h"

#include "browser/window_keys.h"

#include <QAbstractButton>
#include <QWidget>

#include <cstdlib>

namespace {
constexpr unsigned kStringClose = 103;

} // namespace

CSlotweaveDlg::CSlotweaveDlg(unsigned captionId, ui::Window* parent, unsigned startPage)
    : PropertySheet(captionId, parent, startPage), m_hIcon(ApplicationIcon())
{
}

CSlotweaveDlg::~CSlotweaveDlg() = default;

void CSlotweaveDlg::DoDataExchange(ui::DataExchange& dx)
{
    PropertySheet::DoDataExchange(dx);
}

ui::BOOL CSlotweaveDlg::OnInitDialog()
{
    PropertySheet::OnInitDialog();

    AppendAboutItem(GetSystemMenu());

    SetIcon(m_hIcon, ui::TRUE);
    SetIcon(m_hIcon, ui::FALSE);

    // Browsing changes nothing, so there is nothing to cancel or apply: one button closes.
    if (ui::Window* cancel = GetDlgItem(ui::IDCANCEL))
        cancel->ShowWindow(ui::SW_HIDE);
    if (ui::Window* apply = GetDlgItem(ui::ID_APPLY_NOW))
        apply->ShowWindow(ui::SW_HIDE);
    SetDlgItemText(ui::IDOK, ui::LoadString(kStringClose).value_or(std::string()));
    // A saved bus, not this machine's, is shown: the caption names its file.
    SetWindowText(SavedBusCaption(GetWindowText(), std::getenv("CFGSNAP_DUMP")));
    if (QWidget* window = widget()) {
        browser::AddWindowKey(*window, QKeySequence(Qt::CTRL | Qt::Key_W), [this] { close(); });
        browser::AddWindowKey(*window, QKeySequence(Qt::CTRL | Qt::Key_Q), [this] {
            m_quitRequested = true;
            close();
        });
        browser::AddAboutKey(*window);
    }
    return ui::TRUE;
}

void CSlotweaveDlg::close()
{
    // As a click on Close, by the button itself, so that the sheet ends the way it always does.
    ui::Window* button = GetDlgItem(ui::IDOK);
    if (auto* close = button != nullptr ? qobject_cast<QAbstractButton*>(button->widget()) : nullptr)
        close->click();
}

void CSlotweaveDlg::OnSysCommand(ui::UINT nID, ui::LPARAM lParam)
{
    if (IsAboutCommand(nID)) {
        CAboutDlg about;
        about.DoModal();
    } else {
        PropertySheet::OnSysCommand(nID, lParam);
    }
}

void CSlotweaveDlg::OnDestroy()
{
    // The program no longer needs help once the browser goes.
    ui::WinHelp(0, ui::HELP_QUIT);
    PropertySheet::OnDestroy();
}

QPoint CSlotweaveDlg::MinimizedIconPosition(int clientWidth, int clientHeight, int iconWidth, int iconHeight)
{
    return {(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}

void CSlotweaveDlg::OnPaint()
{
    if (!IsIconic()) {
        PropertySheet::OnPaint();
        return;
    }
    ui::PaintDC dc(*this);
    SendMessage(ui::WM_ICONERASEBKGND, dc.handle(), 0);
    const ui::Rect client = GetClientRect();
    const QPoint at = MinimizedIconPosition(client.Width(), client.Height(), ui::GetSystemMetrics(ui::SM_CXICON),
                                            ui::GetSystemMetrics(ui::SM_CYICON));
    dc.DrawIcon(at.x(), at.y(), m_hIcon);
}
