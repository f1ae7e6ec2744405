// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A page of a property sheet, built from its own child-window template. Its window is created
// when the sheet first shows the page, and OnInitDialog runs then, once; it lives until the
// sheet closes, when every page window is destroyed and each page's PostNcDestroy runs (a page
// may delete itself there). A page that is destroyed leaves its sheet, so a sheet never holds a
// page that is gone: after the run it holds exactly the pages still alive.

#include "ui/dialog.h"

#include <string>

namespace ui {

class PropertySheet;

// The page's own title flag: the sheet shows the page's title text on its tab.
inline constexpr DWORD PSP_USETITLE = 0x0008;

class PropertyPage : public Dialog {
public:
    // `captionId` 0: no caption string; the tab then shows the own title if one is set, else the
    // template's caption.
    explicit PropertyPage(unsigned templateId, unsigned captionId = 0);
    explicit PropertyPage(const res::DialogTemplate& dialogTemplate, unsigned captionId = 0);
    ~PropertyPage() override;

    // Sets `title` (UTF-8, NUL-terminated) as the page's own title together with PSP_USETITLE.
    // The page's owner keeps the text alive while the page is in a sheet; nullptr clears both.
    void SetTitle(const char* title);
    [[nodiscard]] DWORD GetFlags() const { return m_flags; }
    // The text of the page's tab.
    [[nodiscard]] std::string GetTitle() const;

    // The sheet the page was added to, or nullptr.
    [[nodiscard]] PropertySheet* GetSheet() const { return m_sheet; }

    static const RuntimeClass runtimeClass;
    [[nodiscard]] const RuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

private:
    friend class PropertySheet;
    bool createPageWindow(QWidget& container);
    // Resizes the page's window, its controls following at once even while it is hidden.
    void resizePageWindow(const QSize& size);
    void destroyPageWindow() { DestroyWindow(); }
    bool focusFirst() { return focusFirstControl(); }

    unsigned m_captionId;
    DWORD m_flags = 0;
    const char* m_title = nullptr;
    PropertySheet* m_sheet = nullptr;
    // Where the page stands in its sheet's list.
    std::size_t m_sheetIndex = 0;
};

} // namespace ui
