// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The window menu of a top-level window. Linux window managers keep their own window menu to
// themselves, so each of our windows offers this one as its context menu (right click,
// Shift+F10, the Menu key, Alt+Space): Restore, Move, Minimize, Maximize, Close, then what the
// program appends. Choosing an item sends the window WM_SYSCOMMAND with the item's id.

#include "ui/constants.h"

#include <QMenu>
#include <QPointer>

#include <functional>
#include <string_view>

class QPoint;
class QWidget;

namespace ui {

class SystemMenu {
public:
    using CommandSink = std::function<void(UINT id)>;

    // `styleBits` are the window's template style: Minimize and Maximize are offered only to
    // windows with the minimize or maximize box.
    SystemMenu(QWidget& window, std::uint32_t styleBits, CommandSink sink);
    ~SystemMenu();
    SystemMenu(const SystemMenu&) = delete;
    SystemMenu& operator=(const SystemMenu&) = delete;

    // MF_SEPARATOR, or MF_STRING with the item's command id and text (UTF-8, "&" marks the
    // mnemonic); MF_GRAYED adds it disabled. FALSE when a string item has no text.
    BOOL AppendMenu(UINT flags, UINT id = 0, std::string_view text = {});
    [[nodiscard]] int GetMenuItemCount() const;

    // Opens the menu at `globalPos`, with the standard items enabled as the window's state
    // allows; returns at once.
    void popup(const QPoint& globalPos);
    // The Qt menu, for tests that open it and trigger an item.
    [[nodiscard]] QMenu* menu() const { return m_menu.data(); }
    // Brings the standard items' enabled states up to date with the window.
    void updateStates();

private:
    QPointer<QWidget> m_window;
    QPointer<QMenu> m_menu;
    std::uint32_t m_style;
    CommandSink m_sink;
};

} // namespace ui
