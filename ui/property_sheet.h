#pragma once

// A property sheet: a modal dialog with one tab per page and the buttons OK (IDOK), Cancel
// (IDCANCEL) and Apply (ID_APPLY_NOW, disabled), which may be hidden or renamed through
// GetDlgItem. The sheet does not own its pages; a page that is destroyed leaves it. It opens on
// the start page, creating that page's window; every other page gets its window when it is
// first shown (its tab is chosen, or SetActivePage reaches it). When the sheet closes, every
// page window is destroyed before the sheet's own. The window menu and icons are a dialog's.

#include "ui/dialog.h"
#include "ui/property_page.h"

#include <QPointer>
#include <QTabWidget>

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

    // Pages are added before the sheet runs; a page already in a sheet is not added again.
    void AddPage(PropertyPage* page);
    void RemovePage(PropertyPage* page);
    [[nodiscard]] int GetPageCount() const { return static_cast<int>(m_pages.size()); }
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

    // The tab widget, while the sheet has a window.
    [[nodiscard]] QTabWidget* tabs() const { return m_tabs.data(); }

    static const RuntimeClass runtimeClass;
    [[nodiscard]] const RuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

protected:
    void buildContent(QWidget& window) override;
    void destroyChildWindows() override;

private:
    friend class PropertyPage;
    void forgetPage(PropertyPage* page);
    void showPage(int index);
    [[nodiscard]] std::string caption() const;

    std::vector<PropertyPage*> m_pages;
    std::string m_caption;
    unsigned m_captionId = 0;
    unsigned m_startPage;
    QPointer<QTabWidget> m_tabs;
};

} // namespace ui
