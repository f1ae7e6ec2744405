// SPDX-License-Identifier: GPL-2.0-or-later
// Template 131: the index page, a tree of every function found, the button that goes to the
// selected function's page, the one that opens its Details view, and the field that finds
// functions in the tree, the choice of how the tree is arranged, and the button that compares the
// bus shown with a saved bus.

#include "res/templates.h"

namespace res {
namespace {

constexpr Style kChild = WS_CHILD | WS_VISIBLE;

constexpr ControlTemplate kControls[] = {
    {ControlClass::TreeView, 1040, "Tree1", 0, 0, 169, 249,
     kChild | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
    {ControlClass::Button, 1042, "&Goto", 174, 5, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
    // In the free space below Goto: the selected function's Details view. Goto stays the
    // default button.
    {ControlClass::Button, 1043, "&Details", 174, 23, 50, 14, kChild | BS_PUSHBUTTON | WS_TABSTOP},
    // Below it, the field that narrows the tree to what it finds.
    {ControlClass::Static, 1045, "Fi&nd:", 174, 43, 50, 8, kChild | SS_LEFT},
    {ControlClass::Edit, 1046, "", 174, 53, 50, 12, kChild | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    // Below the field: the bus shown, written to a file as a saved bus.
    {ControlClass::Button, 1047, "Save &As...", 174, 71, 50, 14, kChild | BS_PUSHBUTTON | WS_TABSTOP},
    // Further down, how the tree is arranged: by vendor, as it opens, or by connection.
    {ControlClass::Button, 1050, "By &vendor", 170, 91, 57, 10, kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {ControlClass::Button, 1051, "By c&onnection", 170, 103, 57, 10, kChild | BS_AUTORADIOBUTTON},
    // Below the arrangement: the bus shown compared with a saved bus, until the comparison ends.
    {ControlClass::Button, 1052, "Co&mpare...", 174, 121, 50, 14, kChild | BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP},
};

} // namespace

const DialogTemplate kIndexPage = {
    131, "", "MS Sans Serif", 8, 0, 0, 227, 249, WS_CHILD | DS_SETFONT, kControls,
};

} // namespace res
