// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The window's side of a comparison on a thread of its own (compare_job.h): the window goes on
// while it runs (it repaints, moves, answers Close and Escape), and a window closed meanwhile
// drops it, cancelled, its outcome never used. Closing never waits on the driver; a dropped
// comparison's thread is kept until it ends (at most one request to the driver after the
// cancel) and waited for as the program ends, so no thread outlives the program's objects.

#include "browser/compare_job.h"

#include <string>
#include <vector>

class QWidget;

namespace browser {

// The comparison of `shown` with the saved bus at `path`, once it is done; `cancelled` when
// `window` was closed or went first.
[[nodiscard]] ComparisonOutcome WaitForComparison(QWidget& window, const std::string& path,
                                                  std::vector<ShownRecord> shown);

} // namespace browser
