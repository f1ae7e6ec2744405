// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A property sheet: a modal dialog with one tab per page and the buttons OK (IDOK), Cancel
// (IDCANCEL) and Apply (ID_APPLY_NOW, disabled), which may be hidden or renamed through
// GetDlgItem. The sheet does not own its pages; a page that is destroyed leaves it. It opens on
// the start page, creating that page's window and putting the focus on the page's first
// control; every other page gets its window when it is first shown (its tab is chosen, or
// SetActivePage reaches it). Ctrl+Tab and Ctrl+PgDn turn to the next page, Ctrl+Shift+Tab and
// Ctrl+PgUp to the previous one, wherever the focus is in the sheet. When the sheet closes,
// every page window is destroyed before the sheet's own. The window menu and icons are a
// dialog's.
//
// A sheet may hold tens of thousands of pages: adding, finding and showing a page cost O(1),
// and so does losing one while the sheet closes or after it (amortised); only pages that were
// shown have windows. Removing a page while the sheet is up moves the tabs after it, O(n).

#include "ui/detail/sheet_tabs.h"
#include "ui/dialog.h"
#include "ui/property_page.h"

#include <QPointer>

#include <string>
#include <string_view>
#include <vector>

namespace ui {

class PropertySheet : public Dialog {
public:
    // The caption is string `captionId`; the sheet opens on page `startPage`.
    explicit PropertySheet(unsigned captionId, Window* parent = nullptr, unsigned startPage = 0);
    explicit PropertySheet(std::string_view caption, Window* parent = nullptr, unsigned startPage = 0);
    ~PropertySheet() override;

    // A page already in a sheet is not added again. A page added while the sheet is up gets
    // its tab at the end.
    void AddPage(PropertyPage* page);
    void RemovePage(PropertyPage* page);
    [[nodiscard]] int GetPageCount() const { return static_cast<int>(m_pages.size() - m_holes); }
    // nullptr for an index out of range.
    [[nodiscard]] PropertyPage* GetPage(int index) const;
    [[nodiscard]] int GetPageIndex(const PropertyPage* page) const;
    [[nodiscard]] int GetActiveIndex() const;
    [[nodiscard]] PropertyPage* GetActivePage() const { return GetPage(GetActiveIndex()); }
    // Shows page `index`, creating its window the first time. FALSE while the sheet has no
    // window or the index is out of range.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(PropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

    // The base shows the start page; a subclass calls it first.
    BOOL OnInitDialog() override;

    // The tab strip with the page area, while the sheet has a window.
    [[nodiscard]] detail::SheetTabs* tabs() const { return m_tabs.data(); }

    static const RuntimeClass runtimeClass;
    [[nodiscard]] const RuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

protected:
    [[nodiscard]] res::Style windowStyle() const override;
    void buildContent(QWidget& window) override;
    void destroyChildWindows() override;
    void placeInitialFocus() override;

private:
    friend class PropertyPage;
    void forgetPage(PropertyPage* page);
    // Closes the gaps that pages leaving during the close left, renumbering the rest.
    void compactPages() const;
    void showPage(int index);
    // What the page area has gained over its size when the sheet opened.
    [[nodiscard]] QSize pageGrowth() const;
    void fitPageWindow(PropertyPage& page);
    void fitPageWindows();
    void keepButtonsLastInTabOrder();
    void turnPage(int step);
    [[nodiscard]] std::string caption() const;

    // Pages in order; while the sheet closes, pages that leave leave gaps (nullptr), closed
    // before an index is next used, so that N pages leaving cost O(N) and not O(N²).
    mutable std::vector<PropertyPage*> m_pages;
    mutable std::size_t m_holes = 0;
    std::string m_caption;
    unsigned m_captionId = 0;
    unsigned m_startPage;
    bool m_closing = false;
    QPointer<detail::SheetTabs> m_tabs;
};

} // namespace ui
