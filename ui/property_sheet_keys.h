// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The keys that turn a property sheet's pages wherever the focus is in the sheet: Ctrl+Tab and
// Ctrl+PgDn to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the previous one, round at the
// ends. The sheet sees them before the focused control, which could otherwise take them (a tree
// or a list moves by a page on Ctrl+PgDn).

#include <QObject>

#include <functional>

class QWidget;

namespace ui::detail {

// +1, -1, or 0 for a key that turns no page.
[[nodiscard]] int PageStepOfKey(int key, Qt::KeyboardModifiers modifiers);

// Watches the key presses meant for `window` and its children while it lives.
class SheetKeys : public QObject {
public:
    SheetKeys(QWidget& window, std::function<void(int step)> turn);
    ~SheetKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    std::function<void(int)> m_turn;
};

} // namespace ui::detail
