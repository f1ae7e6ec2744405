// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Style bits of dialog templates and their controls, with the values the window system
// gives them. The templates in res/ are written with these; ui/ turns them into widgets.

#include <cstdint>

namespace res {

using Style = std::uint32_t;

// Every window.
inline constexpr Style WS_OVERLAPPED = 0x00000000;
inline constexpr Style WS_TABSTOP = 0x00010000;
inline constexpr Style WS_MAXIMIZEBOX = 0x00010000; // on top-level windows the same bit means this
inline constexpr Style WS_GROUP = 0x00020000;
inline constexpr Style WS_MINIMIZEBOX = 0x00020000; // likewise
inline constexpr Style WS_THICKFRAME = 0x00040000;
inline constexpr Style WS_SYSMENU = 0x00080000;
inline constexpr Style WS_HSCROLL = 0x00100000;
inline constexpr Style WS_VSCROLL = 0x00200000;
inline constexpr Style WS_DLGFRAME = 0x00400000;
inline constexpr Style WS_BORDER = 0x00800000;
inline constexpr Style WS_CAPTION = 0x00C00000;
inline constexpr Style WS_DISABLED = 0x08000000;
inline constexpr Style WS_VISIBLE = 0x10000000;
inline constexpr Style WS_CHILD = 0x40000000;
inline constexpr Style WS_POPUP = 0x80000000;

// Dialogs.
inline constexpr Style DS_SETFONT = 0x0040;
inline constexpr Style DS_MODALFRAME = 0x0080;
inline constexpr Style DS_3DLOOK = 0x0004;

// Buttons: the low four bits choose the kind.
inline constexpr Style BS_TYPEMASK = 0x000F;
inline constexpr Style BS_PUSHBUTTON = 0x0000;
inline constexpr Style BS_DEFPUSHBUTTON = 0x0001;
inline constexpr Style BS_CHECKBOX = 0x0002;
inline constexpr Style BS_AUTOCHECKBOX = 0x0003;
inline constexpr Style BS_RADIOBUTTON = 0x0004;
inline constexpr Style BS_AUTORADIOBUTTON = 0x0009;
inline constexpr Style BS_GROUPBOX = 0x0007;

// Edits.
inline constexpr Style ES_LEFT = 0x0000;
inline constexpr Style ES_MULTILINE = 0x0004;
inline constexpr Style ES_AUTOVSCROLL = 0x0040;
inline constexpr Style ES_AUTOHSCROLL = 0x0080;
inline constexpr Style ES_READONLY = 0x0800;

// Static controls: the low five bits choose the kind.
inline constexpr Style SS_TYPEMASK = 0x001F;
inline constexpr Style SS_LEFT = 0x0000;
inline constexpr Style SS_CENTER = 0x0001;
inline constexpr Style SS_RIGHT = 0x0002;
inline constexpr Style SS_ICON = 0x0003;
inline constexpr Style SS_NOPREFIX = 0x0080;

// Combo boxes.
inline constexpr Style CBS_TYPEMASK = 0x0003;
inline constexpr Style CBS_SIMPLE = 0x0001;
inline constexpr Style CBS_DROPDOWN = 0x0002;
inline constexpr Style CBS_DROPDOWNLIST = 0x0003;
inline constexpr Style CBS_AUTOHSCROLL = 0x0040;
inline constexpr Style CBS_SORT = 0x0100;

// List boxes.
inline constexpr Style LBS_NOTIFY = 0x0001;
inline constexpr Style LBS_SORT = 0x0002;
inline constexpr Style LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr Style LBS_HASSTRINGS = 0x0040;
inline constexpr Style LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr Style LBS_NOSEL = 0x4000;

// Tree views.
inline constexpr Style TVS_HASBUTTONS = 0x0001;
inline constexpr Style TVS_HASLINES = 0x0002;
inline constexpr Style TVS_LINESATROOT = 0x0004;
inline constexpr Style TVS_SHOWSELALWAYS = 0x0020;

} // namespace res
