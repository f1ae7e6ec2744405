// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A tree view: items with a text and a value of item data, reached by handle. The parent hears
// TVN_SELCHANGED (a TreeNotify) whenever the selected item changes, by the user or the program.
// Assistive technology reads every item's text.

#include "ui/window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

struct TreeItemHandle;
using HTREEITEM = TreeItemHandle*;

inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFE));

inline constexpr UINT TVGN_ROOT = 0x0000;
inline constexpr UINT TVGN_NEXT = 0x0001;
inline constexpr UINT TVGN_PREVIOUS = 0x0002;
inline constexpr UINT TVGN_PARENT = 0x0003;
inline constexpr UINT TVGN_CHILD = 0x0004;
inline constexpr UINT TVGN_CARET = 0x0009;

inline constexpr UINT TVE_COLLAPSE = 0x0001;
inline constexpr UINT TVE_EXPAND = 0x0002;
inline constexpr UINT TVE_TOGGLE = 0x0003;

inline constexpr UINT TVC_UNKNOWN = 0;
inline constexpr UINT TVC_BYMOUSE = 1;
inline constexpr UINT TVC_BYKEYBOARD = 2;

// The text of an item inserted with it is asked of the owner's text callback whenever it is
// wanted (drawn, measured, read by assistive technology, GetItemText), so the view keeps none.
struct TextCallbackTag {};
inline constexpr TextCallbackTag LPSTR_TEXTCALLBACK{};

// TVN_SELCHANGED: how the selection changed, and from which item to which (nullptr: none).
struct TreeNotify : NotifyHeader {
    UINT action = TVC_UNKNOWN;
    HTREEITEM itemOld = nullptr;
    HTREEITEM itemNew = nullptr;
};

// What TreeView::SetVisibility does with an item.
enum class ItemVisibility {
    Leave,           // as it is, with everything below it
    Hide,            // hidden with everything below it
    Show,            // shown, what is below it as it is
    ShowWithChildren // shown, and its children asked about in turn
};

class TreeView : public Window {
public:
    // Inserts an item under `parent` (TVI_ROOT: at the top level) after `insertAfter` (TVI_LAST,
    // TVI_FIRST or a sibling). Item data starts at 0. nullptr for an unknown parent or sibling.
    HTREEITEM InsertItem(std::string_view text, HTREEITEM parent = TVI_ROOT, HTREEITEM insertAfter = TVI_LAST);
    // An item whose text the text callback makes (SetItemTextCallback).
    HTREEITEM InsertItem(TextCallbackTag text, HTREEITEM parent = TVI_ROOT, HTREEITEM insertAfter = TVI_LAST);
    // TVGN_ROOT (first top-level item), TVGN_CHILD (first child; of the top level for nullptr or
    // TVI_ROOT), TVGN_NEXT, TVGN_PREVIOUS, TVGN_PARENT (nullptr for a top-level item), TVGN_CARET
    // (the selected item). nullptr when there is none.
    [[nodiscard]] HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    [[nodiscard]] HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    [[nodiscard]] HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    [[nodiscard]] HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    [[nodiscard]] HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    [[nodiscard]] HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }

    // The item's text; for an item inserted with LPSTR_TEXTCALLBACK, the text callback's.
    [[nodiscard]] std::string GetItemText(HTREEITEM item) const;
    // An item inserted with LPSTR_TEXTCALLBACK keeps the text set from then on.
    BOOL SetItemText(HTREEITEM item, std::string_view text);
    // Makes the text of each item inserted with LPSTR_TEXTCALLBACK when it is wanted; an item
    // has an empty text without one.
    void SetItemTextCallback(std::function<std::string(HTREEITEM item)> callback);
    // What the text callback answers has changed: the view asks again for the texts it shows.
    void RedrawItemTexts();
    // Sets many texts, and the view hears of them once per run of rows rather than once each,
    // so that renaming thousands of items costs no more than the names. Stale handles are
    // passed over.
    void SetItemTexts(const std::vector<std::pair<HTREEITEM, std::string>>& texts);
    // What each item means, as its tooltip and as its description for assistive technology:
    // `explainer` is asked when one of them is wanted, so nothing is kept per item. An empty
    // answer gives the item none.
    void SetItemExplainer(std::function<std::string(HTREEITEM item)> explainer);
    [[nodiscard]] std::string GetItemExplanation(HTREEITEM item) const;
    [[nodiscard]] DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    // Hides an item and everything below it from view, or shows it again; a hidden item keeps
    // its place, its data and its children.
    BOOL SetItemHidden(HTREEITEM item, bool hidden);
    [[nodiscard]] bool IsItemHidden(HTREEITEM item) const;
    // Hides and shows items in one walk down the tree: `visibility` is asked about each
    // top-level item, given its handle and item data, and about the children of each item it
    // answers ShowWithChildren for. The view hears of the new rows once, however many changed,
    // so that tens of thousands are filtered within a frame.
    void SetVisibility(const std::function<ItemVisibility(HTREEITEM item, DWORD_PTR data)>& visibility);
    // Selects `item` (nullptr: nothing), which notifies the parent.
    BOOL SelectItem(HTREEITEM item);
    BOOL Expand(HTREEITEM item, UINT code);
    BOOL DeleteAllItems();
    [[nodiscard]] UINT GetCount() const;

protected:
    [[nodiscard]] bool canAttach(const QWidget& widget) const override;
};

} // namespace ui
