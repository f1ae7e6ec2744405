// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/sheet_tabs_widths.h"

#include <algorithm>

namespace ui::detail {
namespace {

// What a function's title is made of besides digits.
constexpr std::u16string_view kSeparators = u":. -";

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isShapeCharacter(char16_t c)
{
    return isDigit(c) || kSeparators.find(c) != std::u16string_view::npos;
}

char16_t shapeOf(char16_t c)
{
    return isDigit(c) ? u'0' : c;
}

} // namespace

void TabWidths::forget()
{
    m_interchangeable.reset();
    m_byShape.clear();
}

bool TabWidths::digitsInterchangeable()
{
    if (m_interchangeable)
        return *m_interchangeable;
    // Text is laid out glyph by glyph with adjustments between neighbours (kerning, joined
    // glyphs), so a digit that measures as '0' does alone and beside every character a title
    // may hold measures as '0' does in any such title.
    std::u16string alphabet(kSeparators);
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        alphabet += digit;
    bool same = true;
    std::unordered_map<std::u16string, int> shapes;
    const auto agrees = [&](std::u16string text) {
        const int measured = m_measure(text);
        std::transform(text.begin(), text.end(), text.begin(), shapeOf);
        auto [shape, added] = shapes.try_emplace(text, 0);
        if (added)
            shape->second = m_measure(text);
        return measured == shape->second;
    };
    for (char16_t digit = u'1'; digit <= u'9' && same; ++digit)
        same = agrees(std::u16string(1, digit));
    for (const char16_t first : alphabet) {
        for (const char16_t second : alphabet) {
            if (!same)
                break;
            if (isDigit(first) || isDigit(second))
                same = agrees(std::u16string{first, second});
        }
    }
    m_interchangeable = same;
    return same;
}

int TabWidths::width(std::u16string_view title)
{
    const bool shaped =
        std::any_of(title.begin(), title.end(), isDigit) && std::all_of(title.begin(), title.end(), isShapeCharacter);
    if (!shaped || !digitsInterchangeable())
        return m_measure(title);
    m_shape.assign(title);
    std::transform(m_shape.begin(), m_shape.end(), m_shape.begin(), shapeOf);
    if (const auto found = m_byShape.find(m_shape); found != m_byShape.end())
        return found->second;
    const int measured = m_measure(title);
    m_byShape.emplace(m_shape, measured);
    return measured;
}

} // namespace ui::detail
