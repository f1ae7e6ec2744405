// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The Details view's first node while the sheet's bus is compared with a saved bus: what changed
// of the function since ("Changes since before.txt"), a line per change as --compare writes it,
// or that it was added, or that nothing changed.

#include "browser/compare_marks.h"
#include "browser/details_content.h"

namespace browser {

[[nodiscard]] DetailsNode ChangesNode(const BusComparison& comparison, std::size_t function);

} // namespace browser
