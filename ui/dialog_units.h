// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Dialog units: templates give positions and sizes in units of the dialog's font, so that a
// dialog keeps its proportions whatever font the desktop uses. A horizontal unit is a quarter
// of the font's average character width, a vertical unit an eighth of its height.

#include <QFont>
#include <QRect>

class QFontMetrics;

namespace ui {

struct BaseUnits {
    int x = 0; // average character width in pixels, as the window system averages it
    int y = 0; // character height in pixels
};

// The base units of a font: x = (width of the 52 letters "A".."Z" "a".."z" / 26 + 1) / 2,
// y = the font's height.
[[nodiscard]] BaseUnits baseUnitsOf(const QFontMetrics& metrics);

// Dialog units to pixels: du * base / 4 across and du * base / 8 down, rounded to the nearest
// pixel as the window system's own conversion rounds.
[[nodiscard]] int horizontalPixels(int dialogUnits, BaseUnits base);
[[nodiscard]] int verticalPixels(int dialogUnits, BaseUnits base);
// A rectangle from its converted edges, so that one ending where another starts, or where its
// dialog ends, still does in pixels.
[[nodiscard]] QRect dialogRectToPixels(const QRect& dialogUnits, BaseUnits base);

// The font a template names. The classic "MS Sans Serif" (and "MS Shell Dlg") stand for the
// desktop's sans-serif font at the template's point size; any other name is taken as given.
[[nodiscard]] QFont templateFont(const char* fontName, int pointSize);

} // namespace ui
