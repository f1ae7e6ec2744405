// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// An owner-drawn list box that shows a region of bytes as a dump, one line per 4 bytes: a blue
// offset column and a data column in one of eight formats (browser/dump_line.h). The list holds
// no strings; each item's data is the 4 bytes as a little-endian 32-bit value.

#include "ui/list_box.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDataDisplay : public ui::ListBox {
public:
    CDataDisplay() = default;
    ~CDataDisplay() override = default;

    // Appends a line for `value`; its index, or -1 when the list refuses it.
    int AddValue(std::uint32_t value);
    // Appends a line whose bytes were not read: it reads "not read" in every format.
    int AddUnreadLine();

    // Makes `format` the current format and has every visible line redrawn in it, through one
    // invalidation of the whole list. Returns the format set before.
    std::int32_t SetFormat(std::int32_t format);

    void DrawItem(const ui::DrawItemStruct& item) override;

    // The offset and data texts of line `index`, as drawn.
    [[nodiscard]] std::string GetItemAccessibleText(int index) const override;

    // What each line holds, worked out by the owner when a line's tooltip or description is
    // asked for; lines have none until it is set.
    void SetLineExplainer(std::function<std::string(int index)> explainer) { m_explainer = std::move(explainer); }
    [[nodiscard]] std::string GetItemExplanation(int index) const override;
    // The lines that changed since a saved bus compared with: for each, what it was ("was
    // 0x00000000"), drawn in the changed colour and told first in its explanation. Nothing for a
    // line that is the same; no marker while nothing is compared.
    void SetLineMarker(std::function<std::optional<std::string>(int index)> marker);

    // Every line's text as drawn, in order.
    [[nodiscard]] std::vector<std::string> GetLineTexts() const;

protected:
    // Ctrl+C copies the line with the focus rectangle as it is drawn; Ctrl+Shift+C copies every
    // line. The list's context menu offers both.
    void attached() override;

private:
    // Tells assistive technology that every line reads differently now.
    void announceTextsChanged();

    // The width of "000:  " in the list's font, taken at the first line drawn and kept: the
    // offset column ends and the data column starts there.
    std::int32_t m_offsetWidth = 0;
    std::int32_t m_format = 0;
    std::function<std::string(int index)> m_explainer;
    std::function<std::optional<std::string>(int index)> m_marker;
};
