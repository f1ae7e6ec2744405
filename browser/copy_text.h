// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The plain texts that the browser's copy commands put on the clipboard, worked out without
// windows: lines end with "\n", as plain text does on this system.

#include "browser/index_tree.h"

#include <string>
#include <vector>

namespace browser {

// Every line, each ended.
[[nodiscard]] std::string CopiedLines(const std::vector<std::string>& lines);

// `node`'s text, then every node below it in tree order, each indented two spaces a level below
// `node`: the selected node and its children as the tree shows them expanded.
[[nodiscard]] std::string CopiedBranch(const IndexTreeModel& tree, IndexTreeModel::Item node);

// A field as the page shows it: the name it is read by and its text.
struct ShownField {
    std::string label;
    std::string value;
};
// One "Label: value" line a field, then the dump lines.
[[nodiscard]] std::string CopiedPage(const std::vector<ShownField>& fields, const std::vector<std::string>& dumpLines);

} // namespace browser
