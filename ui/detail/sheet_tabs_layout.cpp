// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/sheet_tabs_layout.h"

#include <algorithm>

namespace ui::detail {

void TabRow::append(int width)
{
    m_lefts.push_back(m_lefts.back() + std::max(width, 0));
}

void TabRow::insert(int index, int width)
{
    const int at = std::clamp(index, 0, count());
    width = std::max(width, 0);
    m_lefts.insert(m_lefts.begin() + at + 1, m_lefts[static_cast<std::size_t>(at)] + width);
    for (std::size_t i = static_cast<std::size_t>(at) + 2; i < m_lefts.size(); ++i)
        m_lefts[i] += width;
}

void TabRow::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    const int width = this->width(index);
    m_lefts.erase(m_lefts.begin() + index + 1);
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < m_lefts.size(); ++i)
        m_lefts[i] -= width;
}

void TabRow::setWidth(int index, int width)
{
    if (index < 0 || index >= count())
        return;
    const int change = std::max(width, 0) - this->width(index);
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < m_lefts.size(); ++i)
        m_lefts[i] += change;
}

int TabRow::indexAt(int x) const
{
    if (x < 0 || x >= totalWidth())
        return -1;
    // The last left edge at or before x; tabs of no width are never hit.
    const auto after = std::upper_bound(m_lefts.begin(), m_lefts.end(), x);
    return static_cast<int>(after - m_lefts.begin()) - 1;
}

std::pair<int, int> TabRow::visibleRange(int offset, int viewWidth) const
{
    if (viewWidth <= 0 || count() == 0)
        return {0, 0};
    const int end = offset + viewWidth;
    // First: the first tab whose right edge lies past the offset; last: the first tab that
    // starts at or past the view's end.
    const auto first = std::upper_bound(m_lefts.begin() + 1, m_lefts.end(), offset);
    const auto last = std::lower_bound(m_lefts.begin(), m_lefts.end() - 1, end);
    const int from = static_cast<int>(first - (m_lefts.begin() + 1));
    const int to = static_cast<int>(last - m_lefts.begin());
    return from < to ? std::pair{from, to} : std::pair{0, 0};
}

int TabRow::maxOffset(int viewWidth) const
{
    return std::max(0, totalWidth() - std::max(viewWidth, 0));
}

int TabRow::offsetToShow(int index, int offset, int viewWidth) const
{
    if (index < 0 || index >= count())
        return std::clamp(offset, 0, maxOffset(viewWidth));
    int wanted = offset;
    if (left(index) < offset || width(index) > viewWidth)
        wanted = left(index);
    else if (right(index) > offset + viewWidth)
        wanted = right(index) - viewWidth;
    return std::clamp(wanted, 0, maxOffset(viewWidth));
}

int TabRow::stepRight(int offset, int viewWidth) const
{
    // The first tab that ends past the view's end.
    const auto cut = std::upper_bound(m_lefts.begin() + 1, m_lefts.end(), offset + viewWidth);
    if (cut == m_lefts.end())
        return offset;
    const int index = static_cast<int>(cut - (m_lefts.begin() + 1));
    const int stepped = offsetToShow(index, offset, viewWidth);
    // A tab wider than the view, whose start is already shown, is shown up to its end instead.
    if (stepped > offset)
        return stepped;
    return std::max(offset, std::min(right(index) - viewWidth, maxOffset(viewWidth)));
}

int TabRow::stepLeft(int offset, int viewWidth) const
{
    if (offset <= 0)
        return 0;
    // The last tab that starts before the offset.
    const auto cut = std::lower_bound(m_lefts.begin(), m_lefts.end() - 1, offset);
    const int index = static_cast<int>(cut - m_lefts.begin()) - 1;
    if (index < 0)
        return 0;
    return std::min(left(index), std::clamp(offset, 0, maxOffset(viewWidth)));
}

} // namespace ui::detail
