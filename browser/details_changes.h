// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The Details view's first node while the sheet's bus is compared with a saved bus: what changed
// of the function since ("Changes since before.txt"), a line per change as --compare writes it,
// or that it was added, or that nothing changed; the views already open get it, or lose it, as
// a comparison starts and ends.

#include "browser/compare_marks.h"
#include "browser/details_content.h"

#include <optional>

class PCIData;

namespace ui {
class PropertySheet;
}

namespace browser {

[[nodiscard]] DetailsNode ChangesNode(const BusComparison& comparison, std::size_t function);

// The node of `page`'s function while its sheet's bus is compared; nothing otherwise.
[[nodiscard]] std::optional<DetailsNode> ChangesOfPage(const ui::PropertySheet& sheet, const PCIData& page);

// Every Details view open beside the sheet shows the changes of the comparison now shown, or
// none once it ended.
void ShowChangesInOpenViews(ui::PropertySheet& sheet);

} // namespace browser
