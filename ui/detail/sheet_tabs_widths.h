// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The widths of a sheet's tabs by their titles. A sheet of a large bus titles tens of thousands
// of tabs with numbers ("12:3:1"), and laying out a text is by far the dearest part of adding a
// tab, so titles that must come out the same width are measured once: those made of digits and
// a few separators that differ only in which digits they hold, when the font gives every digit
// the same width in every neighbourhood. The font is asked that once, before the first such
// title: each digit alone and next to every other character such titles hold. Any other title
// is measured as it comes.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ui::detail {

class TabWidths {
public:
    // `measure` gives a tab's width for its title in the strip's font and style as they are.
    using Measure = std::function<int(std::u16string_view title)>;
    explicit TabWidths(Measure measure) : m_measure(std::move(measure)) {}

    [[nodiscard]] int width(std::u16string_view title);
    // The font or the style changed: everything is measured again.
    void forget();

private:
    // Whether swapping one digit for another never changes a title's width in this font.
    [[nodiscard]] bool digitsInterchangeable();

    Measure m_measure;
    std::optional<bool> m_interchangeable;
    // Width by title with every digit turned into '0'.
    std::unordered_map<std::u16string, int> m_byShape;
    std::u16string m_shape;
};

} // namespace ui::detail
