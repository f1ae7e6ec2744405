// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/copy_text.h"

namespace browser {
namespace {

constexpr std::size_t kIndentPerLevel = 2;

void appendBranch(const IndexTreeModel& tree, IndexTreeModel::Item node, std::size_t depth, std::string& out)
{
    out.append(depth * kIndentPerLevel, ' ');
    out += tree.text(node);
    out += '\n';
    for (IndexTreeModel::Item child = tree.firstChild(node); child != nullptr; child = tree.nextSibling(child))
        appendBranch(tree, child, depth + 1, out);
}

} // namespace

std::string CopiedLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += '\n';
    }
    return out;
}

std::string CopiedBranch(const IndexTreeModel& tree, IndexTreeModel::Item node)
{
    std::string out;
    if (node != nullptr)
        appendBranch(tree, node, 0, out);
    return out;
}

std::string CopiedPage(const std::vector<ShownField>& fields, const std::vector<std::string>& dumpLines)
{
    std::string out;
    for (const ShownField& field : fields)
        out += field.label + ": " + field.value + '\n';
    return out + CopiedLines(dumpLines);
}

} // namespace browser
