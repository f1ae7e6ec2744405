// SPDX-License-Identifier: GPL-2.0-or-later
// Template 131: the index page, a tree of every function found and the button that goes to
// the selected function's page.

#include "res/templates.h"

namespace res {
namespace {

constexpr Style kChild = WS_CHILD | WS_VISIBLE;

constexpr ControlTemplate kControls[] = {
    {ControlClass::TreeView, 1040, "Tree1", 0, 0, 169, 249,
     kChild | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
    {ControlClass::Button, 1042, "&Goto", 174, 5, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
};

} // namespace

const DialogTemplate kIndexPage = {
    131, "", "MS Sans Serif", 8, 0, 0, 227, 249, WS_CHILD | DS_SETFONT, kControls,
};

} // namespace res
