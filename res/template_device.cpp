// SPDX-License-Identifier: GPL-2.0-or-later
// Template 102: the device page. Each line of fields is one 32-bit register of the
// configuration header, the field at the higher address on the left, so that a register's
// lowest byte ends its line on the right; a label beside a line names the fields next to it.

#include "res/templates.h"

namespace res {
namespace {

constexpr Style kChild = WS_CHILD | WS_VISIBLE;
constexpr Style kField = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY;
constexpr Style kLeft = kChild | SS_LEFT;
constexpr Style kRight = kChild | SS_RIGHT;

constexpr ControlTemplate edit(int id, int x, int y, int cx, int cy)
{
    return {ControlClass::Edit, id, "", x, y, cx, cy, kField};
}

constexpr ControlTemplate label(const char* text, int x, int y, int cx, int cy, Style style = kLeft)
{
    return {ControlClass::Static, kStaticId, text, x, y, cx, cy, style};
}

constexpr ControlTemplate kControls[] = {
    label("Vendor ID", 157, 17, 31, 8),
    edit(1001, 114, 14, 40, 12),
    edit(1002, 73, 14, 40, 12),
    label("Device ID", 39, 17, 31, 8, kRight),
    label("Command", 157, 28, 32, 8),
    edit(1003, 114, 27, 40, 12),
    edit(1004, 73, 27, 40, 12),
    label("Status", 50, 28, 20, 8, kRight),
    label("ProgIf | RevID", 157, 42, 42, 8),
    edit(1005, 134, 40, 20, 12),
    edit(1006, 114, 40, 20, 12),
    edit(1007, 93, 40, 20, 12),
    edit(1008, 73, 40, 20, 12),
    label("BaseClass | SubClass", 2, 42, 68, 8, kRight),
    label("Latency | CacheLine", 157, 54, 61, 8),
    edit(1009, 134, 53, 20, 12),
    edit(1010, 114, 53, 20, 12),
    edit(1011, 93, 53, 20, 12),
    edit(1012, 73, 53, 20, 12),
    label("BIST | HeaderType", 10, 55, 60, 8, kRight),
    edit(1013, 73, 66, 81, 12),
    label("Base Address 0", 157, 68, 49, 8),
    edit(1014, 73, 79, 81, 12),
    label("Base Address 1", 157, 80, 49, 8),
    edit(1015, 73, 92, 81, 12),
    label("Base Address 2", 157, 93, 49, 8),
    edit(1016, 73, 105, 81, 12),
    label("Base Address 3", 157, 107, 49, 8),
    edit(1017, 73, 118, 81, 12),
    label("Base Address 4", 157, 119, 49, 8),
    edit(1018, 73, 131, 81, 12),
    label("Base Address 5", 157, 132, 49, 8),
    edit(1019, 73, 144, 81, 12),
    label("CIS", 156, 146, 12, 8),
    label("SubVendor ID", 156, 158, 43, 8),
    edit(1020, 114, 157, 40, 12),
    edit(1021, 73, 157, 40, 12),
    label("Subsystem ID", 27, 159, 43, 8, kRight),
    edit(1028, 73, 170, 81, 12),
    label("ROM Base Address", 156, 172, 61, 8),
    edit(1029, 73, 183, 81, 12),
    label("Reserved1", 156, 185, 35, 8),
    edit(1030, 73, 196, 81, 12),
    label("Reserved2", 156, 198, 35, 8),
    label("Int Pin | Int Line", 156, 211, 44, 8),
    edit(1022, 134, 209, 20, 12),
    edit(1023, 114, 209, 20, 12),
    edit(1024, 94, 209, 20, 12),
    edit(1025, 73, 209, 20, 12),
    label("Max Lat | Min Grant", 2, 211, 68, 8, kRight),
    {ControlClass::ComboBox, 1027, "", 10, 223, 60, 30, kChild | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP},
    {ControlClass::ListBox, 1026, "", 73, 222, 81, 26,
     kChild | LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_NOSEL | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {ControlClass::Button, kStaticId, "Radix", 10, 173, 50, 32, kChild | BS_GROUPBOX},
    {ControlClass::Button, 1031, "&Hex", 16, 181, 28, 10, kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {ControlClass::Button, 1032, "&Decimal", 16, 193, 41, 10, kChild | BS_AUTORADIOBUTTON},
    edit(1033, 114, 0, 118, 12),
    edit(1034, 0, 0, 113, 12),
    {ControlClass::Button, kStaticId, "Bus:Dev:Fcn", 11, 92, 56, 55, kChild | BS_GROUPBOX},
    edit(1035, 43, 105, 20, 12),
    edit(1036, 43, 118, 20, 12),
    edit(1037, 43, 131, 20, 12),
    label("Bus", 16, 107, 24, 8, kRight),
    label("Device", 17, 119, 24, 8, kRight),
    label("Function", 15, 133, 25, 8, kRight),
};

} // namespace

const DialogTemplate kDevicePage = {
    102, "", "MS Sans Serif", 8, 0, 0, 232, 249, WS_CHILD | WS_VISIBLE | DS_SETFONT, kControls,
};

} // namespace res
