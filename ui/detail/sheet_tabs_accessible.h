// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What assistive technology reads of a sheet's tab strip: a page tab list named after the
// chosen tab, whose children are one page tab per page, named by its text without the mnemonic
// marker and marked selected for the chosen page, followed by the two scroll arrows, as for a
// tab bar. A tab's interface is made when it is first asked for, so a strip of thousands of tabs
// costs nothing until then.

namespace ui::detail {

// Registers the interfaces with Qt's accessibility; the first call does it, later ones nothing.
void installSheetTabsAccessibility();

} // namespace ui::detail
