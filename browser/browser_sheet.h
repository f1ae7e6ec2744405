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

    ui::BOOL OnInitDialog() override;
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
    QIcon m_hIcon;
};
