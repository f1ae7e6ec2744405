// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Where the tabs of a sheet's tab strip stand in their one row, and which part of the row the
// strip shows. A sheet of a large bus has tens of thousands of tabs, so every question here is
// answered without walking the row: each tab's left edge is kept, appending a tab costs O(1),
// and finding a tab by position costs O(log n).

#include <utility>
#include <vector>

namespace ui::detail {

class TabRow {
public:
    [[nodiscard]] int count() const { return static_cast<int>(m_lefts.size()) - 1; }
    // Every tab's left edge in the row, the row starting at 0.
    [[nodiscard]] int left(int index) const { return m_lefts[static_cast<std::size_t>(index)]; }
    [[nodiscard]] int right(int index) const { return m_lefts[static_cast<std::size_t>(index) + 1]; }
    [[nodiscard]] int width(int index) const { return right(index) - left(index); }
    [[nodiscard]] int totalWidth() const { return m_lefts.back(); }

    void append(int width);
    // These move every later tab, so they cost O(n); a sheet does them rarely.
    void insert(int index, int width);
    void remove(int index);
    void setWidth(int index, int width);
    void clear() { m_lefts.assign(1, 0); }

    // The tab under row position `x`, or -1.
    [[nodiscard]] int indexAt(int x) const;
    // The tabs that a view of `viewWidth` starting at row position `offset` shows, at least in
    // part: [first, last), empty when nothing is shown.
    [[nodiscard]] std::pair<int, int> visibleRange(int offset, int viewWidth) const;
    // The largest offset that still fills the view.
    [[nodiscard]] int maxOffset(int viewWidth) const;
    // The offset nearest to `offset` at which tab `index` is shown whole (its start, when it is
    // wider than the view).
    [[nodiscard]] int offsetToShow(int index, int offset, int viewWidth) const;
    // One step of a scroll arrow: the offset that shows whole the next tab cut off or hidden on
    // that side; `offset` itself when there is none.
    [[nodiscard]] int stepRight(int offset, int viewWidth) const;
    [[nodiscard]] int stepLeft(int offset, int viewWidth) const;

private:
    // m_lefts[i] is tab i's left edge; the last element is the row's end.
    std::vector<int> m_lefts{0};
};

} // namespace ui::detail
