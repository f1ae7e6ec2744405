// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The widget of a combo box control. Its height in the template (and in SetWindowPos) is that of
// the control with its list dropped: the selection field keeps the height its font needs and
// the rest is room for the list. Before the list drops it reports CBN_DROPDOWN, so that a
// handler can still resize it; a choice the user confirms (in the list, or with the arrow keys)
// reports CBN_SELCHANGE and CBN_SELENDOK; typing in the edit field reports CBN_EDITCHANGE only.

#include <QComboBox>
#include <QSize>

#include <functional>

namespace ui::detail {

class ComboWidget : public QComboBox {
public:
    using Sink = std::function<void(int code)>;

    ComboWidget(QWidget* parent, bool withEdit, bool sorted);
    void setSink(Sink sink) { m_sink = std::move(sink); }

    [[nodiscard]] bool isSorted() const { return m_sorted; }
    // The height of one list item: the font's height.
    [[nodiscard]] int itemHeight() const;
    // Width and the height with the list dropped.
    void setFullSize(QSize size);
    [[nodiscard]] int fullHeight() const { return m_fullHeight; }

    void showPopup() override;
    // Scrolls the edit field back to its first character.
    void showFieldFromStart();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Sink m_sink;
    bool m_sorted;
    int m_fullHeight = 0;
};

// Sizes a widget as SetWindowPos does (a combo box through setFullSize).
void setWindowSize(QWidget& widget, QSize size);

} // namespace ui::detail
