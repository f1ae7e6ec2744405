// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/details_system.h"

#include "decode/system_facts.h"

namespace browser {

DetailsNode SystemNode(const cfgsnap::FunctionFacts* facts)
{
    DetailsNode node;
    node.text = kSystemNodeText;
    node.accessibleName = kSystemNodeText;
    for (const decode::FactRow& row : decode::FactRows(facts)) {
        DetailsNode line;
        line.text = row.label + ": " + row.value;
        line.accessibleName = line.text;
        if (!row.source.empty()) {
            line.text += " (" + row.source + ")";
            line.accessibleName += ", from " + row.source;
        }
        node.children.push_back(std::move(line));
    }
    return node;
}

} // namespace browser
