// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Dialog templates as data: per dialog its caption, font, size and style, per control its
// kind, id, text, position, size and style. Positions and sizes are in dialog units, and the
// controls stand in template order, which is also the tab order. Plain C++, so that any
// module can read a template without a GUI.

#include "res/window_styles.h"

#include <span>

namespace res {

// The window class of a control; the style bits choose the variant within a class (a
// button may be a push button, check box, radio button or group box).
enum class ControlClass { Button, Edit, Static, ComboBox, ListBox, TreeView, ProgressBar };

// Controls that are never addressed by the program share this id.
inline constexpr int kStaticId = -1;

struct ControlTemplate {
    ControlClass kind;
    int id;
    const char* text;
    int x;
    int y;
    int cx;
    int cy;
    Style style;
    // The icon resource a static icon shows (SS_ICON); 0 for every other control.
    unsigned iconId = 0;
};

struct DialogTemplate {
    unsigned id;
    const char* caption; // empty for child dialogs such as property pages
    const char* fontName;
    int pointSize;
    int x;
    int y;
    int cx;
    int cy;
    Style style;
    std::span<const ControlTemplate> controls;

    [[nodiscard]] bool isChild() const { return (style & WS_CHILD) != 0; }
};

// The template with resource id `id`, or nullptr when there is none.
[[nodiscard]] const DialogTemplate* FindDialogTemplate(unsigned id);

} // namespace res
