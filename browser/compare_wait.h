// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The window's side of a comparison on a thread of its own (compare_job.h): the window goes on
// while it runs (it repaints, moves, answers Close and Escape), and a window closed meanwhile
// drops it, cancelled, its outcome never used. The window hides at once; a dropped comparison's
// thread, which stops before its next request to the driver, is waited for as the window goes,
// so that no thread outlives the window and the driver is never stopped while it is in use.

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
