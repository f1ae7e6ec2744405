// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/compare_marks.h"

#include "compare/render_compare.h"
#include "decode/pci_registers.h"
#include "decode/render_function.h"

namespace browser {
namespace {

constexpr const char* kChangedMark = " [changed]";
constexpr const char* kAddedMark = " [added]";
constexpr const char* kRemovedMark = "[removed] ";

std::uint16_t Word(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return offset + 2 <= bytes.size() ? static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8) : 0;
}

std::string Slot(const compare::BusFunction& function, const compare::Comparison& result)
{
    return decode::SlotText(function.address, result.withDomain);
}

} // namespace

BusComparison::BusComparison(std::string fileName, std::vector<compare::BusFunction> saved,
                             std::vector<compare::BusFunction> shown)
    : m_fileName(std::move(fileName)), m_saved(std::move(saved)), m_shown(std::move(shown)),
      m_result(compare::CompareBuses(m_saved, m_shown)), m_changesOf(m_shown.size(), -1), m_added(m_shown.size(), 0)
{
    for (std::size_t i = 0; i < m_result.functions.size(); ++i)
        m_changesOf[m_result.functions[i].b] = static_cast<int>(i);
    for (const std::size_t shownIndex : m_result.onlyInB)
        m_added[shownIndex] = 1;
}

FunctionMark BusComparison::mark(std::size_t shown) const
{
    if (shown >= m_shown.size())
        return FunctionMark::Same;
    if (m_added[shown] != 0)
        return FunctionMark::Added;
    return m_changesOf[shown] >= 0 ? FunctionMark::Changed : FunctionMark::Same;
}

const compare::FunctionChanges* BusComparison::changes(std::size_t shown) const
{
    if (shown >= m_shown.size() || m_changesOf[shown] < 0)
        return nullptr;
    return &m_result.functions[static_cast<std::size_t>(m_changesOf[shown])];
}

std::optional<std::string> BusComparison::wasText(std::size_t shown, std::size_t offset, std::size_t size) const
{
    const compare::FunctionChanges* changed = changes(shown);
    if (changed == nullptr || size == 0 || size > sizeof(std::uint64_t))
        return std::nullopt;
    const std::vector<std::uint8_t>& before = m_saved[changed->a].bytes;
    const std::vector<std::uint8_t>& now = m_shown[shown].bytes;
    if (offset + size > before.size() || offset + size > now.size())
        return std::nullopt;
    std::uint64_t was = 0;
    bool differs = false;
    for (std::size_t i = size; i-- > 0;) {
        was = was << 8 | before[offset + i];
        differs = differs || before[offset + i] != now[offset + i];
    }
    if (!differs)
        return std::nullopt;
    std::string text = "was 0x";
    decode::AppendHex(text, was, static_cast<int>(2 * size));
    return text;
}

std::string MarkedLabel(const std::string& label, FunctionMark mark)
{
    switch (mark) {
    case FunctionMark::Same:
        return label;
    case FunctionMark::Added:
        return label + kAddedMark;
    case FunctionMark::Changed:
        return label + kChangedMark;
    }
    return label;
}

std::string MarkTooltipLine(const BusComparison& comparison, std::size_t shown)
{
    switch (comparison.mark(shown)) {
    case FunctionMark::Same:
        return {};
    case FunctionMark::Added:
        return "Added since " + comparison.fileName() + ": the saved bus has no such function";
    case FunctionMark::Changed:
        break;
    }
    const compare::FunctionChanges& changed = *comparison.changes(shown);
    std::string line = "Changed since " + comparison.fileName() + ": ";
    if (changed.moved)
        line += "moved from " + Slot(comparison.saved()[changed.a], comparison.result()) +
                (changed.changes.empty() ? "" : ", ");
    if (!changed.changes.empty())
        line += std::to_string(changed.changes.size()) + (changed.changes.size() == 1 ? " change" : " changes");
    return line;
}

std::string RemovedLabel(const BusComparison& comparison, std::size_t saved)
{
    const compare::BusFunction& function = comparison.saved()[saved];
    std::string label = kRemovedMark + Slot(function, comparison.result()) + " [";
    decode::AppendHex(label, Word(function.bytes, decode::reg::kVendorId), 4);
    label += ':';
    decode::AppendHex(label, Word(function.bytes, decode::reg::kDeviceId), 4);
    return label + "]";
}

std::string RemovedTooltip(const BusComparison& comparison, std::size_t saved)
{
    return "Removed since " + comparison.fileName() + ": the sheet shows no function at " +
           Slot(comparison.saved()[saved], comparison.result());
}

std::vector<std::string> ChangeLines(const BusComparison& comparison, std::size_t shown)
{
    std::vector<std::string> lines;
    const compare::FunctionChanges* changed = comparison.changes(shown);
    if (changed == nullptr)
        return lines;
    if (changed->moved)
        lines.push_back("Moved from " + Slot(comparison.saved()[changed->a], comparison.result()));
    for (const compare::Change& change : changed->changes)
        lines.push_back(compare::ChangeText(change));
    return lines;
}

} // namespace browser
