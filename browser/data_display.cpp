// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/data_display.h"

#include "browser/compare_colour.h"
#include "browser/copy_commands.h"
#include "browser/copy_text.h"
#include "browser/data_display_colour.h"
#include "browser/dump_line.h"

#include "ui/device_context.h"
#include "ui/resources.h"

#include <QAccessible>

#include <algorithm>
#include <optional>

namespace {

// The offset colour for a window colour, worked out once per window colour rather than per line.
ui::COLORREF offsetColourOn(ui::COLORREF window)
{
    static std::optional<ui::COLORREF> lastWindow;
    static ui::COLORREF lastColour = 0;
    if (lastWindow != window) {
        lastColour = browser::OffsetColour(window);
        lastWindow = window;
    }
    return lastColour;
}

constexpr unsigned kStringCopy = 380;
constexpr unsigned kStringCopyAllLines = 381;

// Item data above the 32 bits of a value: the line's bytes were not read.
constexpr ui::DWORD_PTR kNotRead = ui::DWORD_PTR{1} << 32;

std::string DataText(ui::DWORD_PTR itemData, std::int32_t format)
{
    if (itemData & kNotRead)
        return ui::LoadString(browser::kStringNotRead).value_or(std::string());
    return browser::DumpDataText(static_cast<std::uint32_t>(itemData), format);
}

} // namespace

int CDataDisplay::AddValue(std::uint32_t value)
{
    return AddString(value);
}

int CDataDisplay::AddUnreadLine()
{
    return AddString(kNotRead);
}

std::int32_t CDataDisplay::SetFormat(std::int32_t format)
{
    const std::int32_t previous = m_format;
    m_format = format;
    InvalidateRect(nullptr, ui::TRUE);
    announceTextsChanged();
    return previous;
}

void CDataDisplay::DrawItem(const ui::DrawItemStruct& item)
{
    if (item.hDC == nullptr)
        return;
    ui::DeviceContext& dc = *item.hDC;

    if (item.itemID == -1) {
        dc.FillRect(item.rcItem, ui::GetSysColor(ui::COLOR_WINDOW));
        if (item.itemState & ui::ODS_FOCUS)
            dc.DrawFocusRect(item.rcItem);
        return;
    }
    // The focus rectangle inverts what it covers, so drawing it again takes it away.
    if (item.itemAction & ui::ODA_FOCUS) {
        dc.DrawFocusRect(item.rcItem);
        return;
    }

    const int saved = dc.SaveDC();
    dc.SetBkMode(ui::TRANSPARENT);

    ui::COLORREF background = ui::GetSysColor(ui::COLOR_WINDOW);
    ui::COLORREF dataColour = ui::GetSysColor(ui::COLOR_WINDOWTEXT);
    if (item.itemState & ui::ODS_SELECTED) {
        const bool focused = ui::GetFocus() == this;
        background = ui::GetSysColor(focused ? ui::COLOR_HIGHLIGHT : ui::COLOR_GRAYTEXT);
        dataColour = ui::GetSysColor(ui::COLOR_HIGHLIGHTTEXT);
    } else if (item.itemData & kNotRead) {
        dataColour = ui::GetSysColor(ui::COLOR_GRAYTEXT);
    } else if (m_marker && m_marker(item.itemID)) {
        dataColour = browser::ChangedColour(background);
    }
    dc.FillRect(item.rcItem, background);

    if (m_offsetWidth == 0)
        m_offsetWidth = dc.GetTextExtent(browser::kOffsetColumnSample).cx;

    const std::string offset = browser::DumpOffsetText(item.itemID);
    // Blue, unless the window colour is too dark to read it on: then a lighter blue.
    dc.SetTextColor(offsetColourOn(ui::GetSysColor(ui::COLOR_WINDOW)));
    dc.TextOut(m_offsetWidth - dc.GetTextExtent(offset).cx, item.rcItem.top, offset);

    dc.SetTextColor(dataColour);
    dc.TextOut(m_offsetWidth, item.rcItem.top, DataText(item.itemData, m_format));

    if (item.itemState & ui::ODS_FOCUS)
        dc.DrawFocusRect(item.rcItem);
    dc.RestoreDC(saved);
}

void CDataDisplay::announceTextsChanged()
{
    // Only assistive technology is told: the list's own change notice would repaint the lines a
    // second time, after the one invalidation above.
    const int count = GetCount();
    if (!hasWindow() || count == 0)
        return;
    QAccessibleTableModelChangeEvent event(widget(), QAccessibleTableModelChangeEvent::DataChanged);
    event.setFirstRow(0);
    event.setLastRow(count - 1);
    event.setFirstColumn(0);
    event.setLastColumn(0);
    QAccessible::updateAccessibility(&event);
}

std::string CDataDisplay::GetItemAccessibleText(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return browser::DumpOffsetText(index) + DataText(GetItemData(index), m_format);
}

std::string CDataDisplay::GetItemExplanation(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    const std::string explanation = m_explainer ? m_explainer(index) : std::string();
    const std::optional<std::string> mark = m_marker ? m_marker(index) : std::nullopt;
    if (!mark)
        return explanation;
    return explanation.empty() ? *mark : *mark + "\n" + explanation;
}

void CDataDisplay::SetLineMarker(std::function<std::optional<std::string>(int index)> marker)
{
    m_marker = std::move(marker);
    if (hasWindow()) {
        InvalidateRect(nullptr, ui::TRUE);
        announceTextsChanged();
    }
}

std::vector<std::string> CDataDisplay::GetLineTexts() const
{
    std::vector<std::string> lines;
    const int count = GetCount();
    lines.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int index = 0; index < count; ++index)
        lines.push_back(GetItemAccessibleText(index));
    return lines;
}

void CDataDisplay::attached()
{
    ui::ListBox::attached();
    browser::AddCopyCommands(
        *widget(), {
                       {kStringCopy, QKeySequence::Copy,
                        [this]() -> std::optional<std::string> {
                            const int line = GetCaretIndex();
                            if (line < 0 || line >= GetCount())
                                return std::nullopt;
                            return GetItemAccessibleText(line);
                        }},
                       {kStringCopyAllLines, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                        [this]() -> std::optional<std::string> { return browser::CopiedLines(GetLineTexts()); }},
                   });
}
