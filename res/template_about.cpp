// SPDX-License-Identifier: GPL-2.0-or-later
// Template 100: the About box.

#include "res/templates.h"

namespace res {
namespace {

constexpr Style kChild = WS_CHILD | WS_VISIBLE;

constexpr ControlTemplate kControls[] = {
    {ControlClass::Static, kStaticId, "", 9, 6, 16, 16, kChild | SS_ICON, 128},
    {ControlClass::Static, kStaticId, "Slotweave Version 1.0", 40, 10, 119, 8,
     kChild | WS_GROUP | SS_LEFT | SS_NOPREFIX},
    {ControlClass::Static, kStaticId, "Copyright (C) 2024\nthe Slotweave authors", 40, 25, 122, 21,
     kChild | WS_GROUP | SS_LEFT},
    {ControlClass::Button, 1, "OK", 178, 7, 32, 14, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ControlClass::Static, kStaticId, "", 9, 32, 16, 16, kChild | SS_ICON, 130},
};

} // namespace

const DialogTemplate kAboutDialog = {
    100,
    "About Slotweave",
    "MS Sans Serif",
    8,
    0,
    0,
    217,
    55,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    kControls,
};

} // namespace res
