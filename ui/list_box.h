// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// An owner-drawn list box with items of a fixed height (the font's), which stores no strings:
// each item is one value of item data, and the control class draws it in DrawItem. The
// template's LBS_NOSEL makes a list without selection; LBS_NOTIFY sends the parent
// LBN_SELCHANGE and LBN_DBLCLK.
//
// Qt repaints an item entirely whenever its state changes, so DrawItem always receives
// ODA_DRAWENTIRE, with ODS_FOCUS or ODS_SELECTED in the state as they apply; an empty list draws
// one request with itemID -1 (and ODS_FOCUS while it has the focus).

#include "ui/device_context.h"
#include "ui/window.h"

#include <string>

namespace ui {

inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_FOCUS = 0x0010;

// What DrawItem is asked to draw.
struct DrawItemStruct {
    UINT CtlType = ODT_LISTBOX;
    UINT CtlID = 0;
    int itemID = -1;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    Window* hwndItem = nullptr;
    DeviceContext* hDC = nullptr;
    Rect rcItem;
    DWORD_PTR itemData = 0;
};

class ListBox : public Window {
public:
    // Appends an item whose data is `itemData` (a list without strings keeps the value as the
    // item). Returns its index, or LB_ERR.
    int AddString(DWORD_PTR itemData);
    int InsertString(int index, DWORD_PTR itemData);
    int DeleteString(int index);
    void ResetContent();
    [[nodiscard]] int GetCount() const;
    // LB_ERR (as the value) for an index out of range.
    [[nodiscard]] DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR itemData);
    [[nodiscard]] int GetItemHeight(int index) const;
    // In the client area; empty for an index out of range.
    [[nodiscard]] Rect GetItemRect(int index) const;
    // LB_ERR in a list without selection.
    [[nodiscard]] int GetCurSel() const;
    int SetCurSel(int index);
    // The item with the focus rectangle.
    [[nodiscard]] int GetCaretIndex() const;
    int SetCaretIndex(int index);
    [[nodiscard]] int GetTopIndex() const;

    // Draws one item; the list calls it for every item it paints. Draws nothing by default.
    virtual void DrawItem(const DrawItemStruct& item);
    // What assistive technology reads for item `index`: by default nothing, since the list
    // stores no text. A class that draws texts should give the same texts here.
    [[nodiscard]] virtual std::string GetItemAccessibleText(int index) const;
    // What item `index` means, shown as its tooltip and given to assistive technology as its
    // description; asked for only when needed. Nothing by default.
    [[nodiscard]] virtual std::string GetItemExplanation(int index) const;
    // Tells assistive technology that the items' texts have changed (after a change of what
    // DrawItem draws for the same data). It repaints nothing.
    void NotifyItemTextsChanged();

protected:
    [[nodiscard]] bool canAttach(const QWidget& widget) const override;
};

} // namespace ui
