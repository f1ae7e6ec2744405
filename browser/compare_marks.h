// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The bus the sheet shows compared with a saved bus, as the pages mark it: which functions were
// added since, which changed and how, which the saved bus has and the sheet no longer shows, and
// for each changed register what it was. Plain logic over the comparison library's result.

#include "compare/bus_compare.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace browser {

enum class FunctionMark {
    Same,    // equal to the saved bus's function at its address
    Added,   // the saved bus has no such function
    Changed, // a register differs, or the function moved to another address
};

class BusComparison {
public:
    // `saved`: the bus of the file `fileName` (its name without folders); `shown`: the sheet's
    // functions, in the order of its device pages.
    BusComparison(std::string fileName, std::vector<compare::BusFunction> saved,
                  std::vector<compare::BusFunction> shown);

    [[nodiscard]] const std::string& fileName() const { return m_fileName; }
    [[nodiscard]] const compare::Comparison& result() const { return m_result; }
    [[nodiscard]] const std::vector<compare::BusFunction>& saved() const { return m_saved; }
    [[nodiscard]] std::size_t shownCount() const { return m_shown.size(); }

    [[nodiscard]] FunctionMark mark(std::size_t shown) const;
    // What changed of shown function `shown` since the saved bus; null when it is the same or
    // was added.
    [[nodiscard]] const compare::FunctionChanges* changes(std::size_t shown) const;
    // "was 0x0406" when the `size` bytes at `offset` of shown function `shown` differ from the
    // saved bus's, both having read them; nothing otherwise.
    [[nodiscard]] std::optional<std::string> wasText(std::size_t shown, std::size_t offset, std::size_t size) const;

private:
    std::string m_fileName;
    std::vector<compare::BusFunction> m_saved;
    std::vector<compare::BusFunction> m_shown;
    compare::Comparison m_result;
    std::vector<int> m_changesOf; // by shown function: into m_result.functions, -1 for none
    std::vector<char> m_added;
};

// The mark a changed or added function's label carries: "Widget 3000 [changed]".
[[nodiscard]] std::string MarkedLabel(const std::string& label, FunctionMark mark);

// The tooltip's line of the mark: "Changed since bus.txt: 2 changes", "Added since bus.txt: the
// saved bus has no function at 00:03.0"; empty for a function that is the same.
[[nodiscard]] std::string MarkTooltipLine(const BusComparison& comparison, std::size_t shown);

// The label of a function only the saved bus has: "[removed] 00:1f.3 [8086:a348]".
[[nodiscard]] std::string RemovedLabel(const BusComparison& comparison, std::size_t saved);
// Its tooltip: "Removed since bus.txt: the sheet shows no function at 00:1f.3".
[[nodiscard]] std::string RemovedTooltip(const BusComparison& comparison, std::size_t saved);

// The changes of shown function `shown`, a line each as --compare writes them without the
// address ("Command BusMaster+ -> BusMaster-"), the move first; none for the same function.
[[nodiscard]] std::vector<std::string> ChangeLines(const BusComparison& comparison, std::size_t shown);

} // namespace browser
