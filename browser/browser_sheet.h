// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The browser: a modal property sheet whose first page is the index and whose other pages show
// one PCI function each. It sets the caption and icons, reduces the sheet's buttons to one
// "&Close" button, adds the About entry to the window menu and paints its icon when minimised.
// It holds no scan data; the pages carry it.

#include "ui/property_sheet.h"

#include <QIcon>

class CSlotweaveDlg : public ui::PropertySheet {
public:
    explicit CSlotweaveDlg(unsigned captionId, ui::Window* parent = nullptr, unsigned startPage = 0);
    ~CSlotweaveDlg() override;

    // Besides its window menu's About item: Ctrl+W closes the sheet as Close does, Ctrl+Q closes it
    // and asks for the program to end (QuitRequested), F1 opens the About box.
    ui::BOOL OnInitDialog() override;
    // Ctrl+Q ended the sheet: the program ends once the sheet's run has cleaned up, as Exit would.
    [[nodiscard]] bool QuitRequested() const { return m_quitRequested; }
    void OnSysCommand(ui::UINT nID, ui::LPARAM lParam) override;

    // The icon shown while the minimised window is dragged.
    [[nodiscard]] QIcon OnQueryDragIcon() const { return m_hIcon; }

    // Where the icon stands in a minimised client area of the given size.
    [[nodiscard]] static QPoint MinimizedIconPosition(int clientWidth, int clientHeight, int iconWidth, int iconHeight);

protected:
    void DoDataExchange(ui::DataExchange& dx) override;
    void OnPaint() override;
    void OnDestroy() override;

private:
    void close();
    QIcon m_hIcon;
    bool m_quitRequested = false;
};
