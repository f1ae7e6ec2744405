// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// "Compare..." of the sheet: the bus it shows compared with a saved bus the user picks, kept
// with the sheet's window until the comparison is ended, so that the index page, the device
// pages and the Details views can mark what changed. A file the strict reader refuses is told
// in a message box that names it and says why, and nothing is compared.

#include "browser/compare_marks.h"

#include <optional>
#include <string>

namespace ui {
class PropertySheet;
}

namespace browser {

// The file dialog's filter, and the object name of the message box of a refused file.
inline constexpr const char* kCompareFilter = "Saved buses (*.txt)|*.txt||";
inline constexpr const char* kCompareFailedBoxName = "compareFailedBox";

// The comparison the sheet shows, or null.
[[nodiscard]] const BusComparison* SheetComparison(const ui::PropertySheet& sheet);
// The place of sheet page `page` among the functions the comparison took (its device pages in
// order), or nothing for a page that is no device page or while nothing is compared.
[[nodiscard]] std::optional<std::size_t> ComparedFunctionOfPage(const ui::PropertySheet& sheet, int page);

// Compares the sheet's bus with the saved bus at `path`, off the window's thread; the window
// goes on meanwhile, and once it is closed the comparison is dropped. The reason, naming the
// file, when the file could not be read.
[[nodiscard]] std::optional<std::string> StartComparison(ui::PropertySheet& sheet, const std::string& path);
// The file dialog, then the comparison, or the message box. True when a comparison began (not
// when the window was closed before it was done).
bool CompareBusWith(ui::PropertySheet& sheet);
void EndComparison(ui::PropertySheet& sheet);

} // namespace browser
