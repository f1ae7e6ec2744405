// SPDX-License-Identifier: GPL-2.0-or-later
// Template 130: the startup dialog. The seven step boxes are plain check boxes, so that only
// the program ticks them; on screen they stand in step order although 1040 comes later here.

#include "res/templates.h"

namespace res {
namespace {

constexpr Style kChild = WS_CHILD | WS_VISIBLE;
constexpr Style kStepBox = kChild | BS_CHECKBOX | WS_TABSTOP;
constexpr Style kButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;

constexpr ControlTemplate kControls[] = {
    {ControlClass::Button, 1, "E&xit", 134, 3, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {ControlClass::Button, 1033, "Opening Service Control Manager", 9, 1, 117, 10, kStepBox},
    {ControlClass::Button, 1034, "Installing CFGSNAP", 9, 11, 73, 10, kStepBox},
    {ControlClass::Button, 1035, "Starting CFGSNAP", 9, 21, 69, 10, kStepBox},
    {ControlClass::Edit, 1004, "", 0, 148, 187, 32,
     kChild | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {ControlClass::Button, 1036, "Scanning PCI Bus", 9, 41, 69, 10, kStepBox},
    {ControlClass::Button, 1037, "Stopping CFGSNAP", 9, 51, 74, 10, kStepBox},
    {ControlClass::Button, 1038, "Uninstalling CFGSNAP", 9, 61, 81, 10, kStepBox},
    {ControlClass::ProgressBar, 1039, "Progress1", 0, 137, 187, 9, kChild | WS_BORDER},
    {ControlClass::Button, 1040, "OpeningCFGSNAP", 9, 31, 71, 10, kStepBox},
    {ControlClass::Static, 1041, "~", 3, 71, 181, 10, kChild | SS_LEFT | WS_GROUP},
    {ControlClass::Button, 1043, "Driver", 0, 86, 187, 42, kChild | BS_GROUPBOX},
    {ControlClass::Edit, 1044, "", 2, 95, 182, 14, kChild | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {ControlClass::Button, 1045, "&Change", 81, 111, 50, 14, kButton},
    {ControlClass::Button, 1046, "&Browse...", 134, 111, 50, 14, kButton},
};

} // namespace

const DialogTemplate kStartupDialog = {
    130,       "Slotweave", "MS Sans Serif",
    8,         0,           0,
    187,       181,         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    kControls,
};

} // namespace res
