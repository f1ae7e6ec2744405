// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/numeric_edit.h"

#include "browser/numeric_format.h"

#include <optional>
#include <string>

void CNumericEdit::attached()
{
    ui::Edit::attached();
    widget()->setLayoutDirection(Qt::LeftToRight);
}

void CNumericEdit::SetValue(std::uint32_t value, const char* format)
{
    const std::optional<std::string> text = browser::FormatValue(value, format);
    if (!text)
        return;
    // The edit reports every text it is given as a change, even the same text again.
    if (GetWindowText() != *text)
        SetWindowText(*text);
}
