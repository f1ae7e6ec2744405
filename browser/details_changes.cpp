// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/details_changes.h"

namespace browser {

DetailsNode ChangesNode(const BusComparison& comparison, std::size_t function)
{
    DetailsNode node;
    switch (comparison.mark(function)) {
    case FunctionMark::Same:
        node.text = "No changes since " + comparison.fileName();
        break;
    case FunctionMark::Added:
        node.text = "Added since " + comparison.fileName();
        break;
    case FunctionMark::Changed:
        node.text = "Changes since " + comparison.fileName();
        for (const std::string& line : ChangeLines(comparison, function))
            node.children.push_back({line, line, {}});
        break;
    }
    node.accessibleName = node.text;
    return node;
}

} // namespace browser
