// SPDX-License-Identifier: GPL-2.0-or-later
// The index page while the bus shown is compared with a saved bus: the button that starts and
// ends the comparison, and the marks in the tree, which go through the labels and explanations
// the page makes of its nodes.

#include "browser/index_page.h"

#include "browser/compare_page.h"
#include "browser/compare_session.h"
#include "browser/details_changes.h"

#include "ui/property_sheet.h"

namespace {

constexpr const char* kCompareText = "Co&mpare...";
constexpr const char* kEndCompareText = "End Co&mpare";

} // namespace

void CIndex::OnCompare()
{
    ui::PropertySheet* sheet = GetSheet();
    if (sheet == nullptr)
        return;
    if (browser::SheetComparison(*sheet) != nullptr) {
        browser::EndComparison(*sheet);
    } else {
        // Not to be pressed again while the comparison is under way: the window still answers.
        m_compare.EnableWindow(ui::FALSE);
        const bool began = browser::CompareBusWith(*sheet);
        m_compare.EnableWindow(ui::TRUE);
        if (!began)
            return;
    }
    const bool comparing = browser::SheetComparison(*sheet) != nullptr;
    m_compare.SetWindowText(comparing ? kEndCompareText : kCompareText);
    // The function selected stays selected in the tree made anew.
    const ui::HTREEITEM selected = m_tree.GetSelectedItem();
    const int page = selected != nullptr ? static_cast<int>(m_tree.GetItemData(selected)) : 0;
    buildTree();
    if (page > 0 && static_cast<std::size_t>(page) < m_nodeOfPage.size() &&
        m_nodeOfPage[static_cast<std::size_t>(page)] >= 0)
        m_tree.SelectItem(m_nodes[static_cast<std::size_t>(m_nodeOfPage[static_cast<std::size_t>(page)])].item);
    EnableGoto();
    browser::MarkShownDevicePages(*sheet);
    browser::ShowChangesInOpenViews(*sheet);
}

std::string CIndex::comparedLabel(int page, const std::string& label) const
{
    const ui::PropertySheet* sheet = GetSheet();
    const browser::BusComparison* comparison = sheet != nullptr ? browser::SheetComparison(*sheet) : nullptr;
    const auto function = comparison != nullptr ? browser::ComparedFunctionOfPage(*sheet, page) : std::nullopt;
    return function ? browser::MarkedLabel(label, comparison->mark(*function)) : label;
}

std::string CIndex::comparisonLine(int page) const
{
    const ui::PropertySheet* sheet = GetSheet();
    const browser::BusComparison* comparison = sheet != nullptr ? browser::SheetComparison(*sheet) : nullptr;
    const auto function = comparison != nullptr ? browser::ComparedFunctionOfPage(*sheet, page) : std::nullopt;
    return function ? browser::MarkTooltipLine(*comparison, *function) : std::string();
}

std::optional<std::string> CIndex::removedExplanation(ui::HTREEITEM node) const
{
    const auto found = m_removedNodes.find(node);
    const ui::PropertySheet* sheet = GetSheet();
    const browser::BusComparison* comparison = sheet != nullptr ? browser::SheetComparison(*sheet) : nullptr;
    if (found == m_removedNodes.end() || comparison == nullptr)
        return std::nullopt;
    return browser::RemovedTooltip(*comparison, found->second);
}

void CIndex::markComparison()
{
    m_removedNodes.clear();
    const ui::PropertySheet* sheet = GetSheet();
    const browser::BusComparison* comparison = sheet != nullptr ? browser::SheetComparison(*sheet) : nullptr;
    if (comparison == nullptr)
        return;
    // Each function the sheet no longer shows, at the end of the tree, in the saved bus's order.
    for (const std::size_t saved : comparison->result().onlyInA) {
        ui::HTREEITEM item = m_tree.InsertItem(browser::RemovedLabel(*comparison, saved), ui::TVI_ROOT, ui::TVI_LAST);
        if (item != nullptr)
            m_removedNodes.emplace(item, saved);
    }
}
