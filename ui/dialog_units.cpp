// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>

#include <cstdlib>

namespace ui {
namespace {

// The window system's MulDiv: a * b / c rounded half away from zero.
int mulDiv(int a, int b, int c)
{
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    const long long rounded = product >= 0 ? (product + half) / c : -((-product + half) / c);
    return static_cast<int>(rounded);
}

} // namespace

BaseUnits baseUnitsOf(const QFontMetrics& metrics)
{
    static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = metrics.horizontalAdvance(kAlphabet);
    return BaseUnits{(width / 26 + 1) / 2, metrics.height()};
}

int horizontalPixels(int dialogUnits, BaseUnits base)
{
    return mulDiv(dialogUnits, base.x, 4);
}

int verticalPixels(int dialogUnits, BaseUnits base)
{
    return mulDiv(dialogUnits, base.y, 8);
}

QRect dialogRectToPixels(const QRect& dialogUnits, BaseUnits base)
{
    // The edges are converted, not the size: rounding a position and a size each up by half a
    // pixel would put a control that ends on its dialog's edge one pixel past it, and leave
    // controls that touch in the template overlapping or apart.
    const int left = horizontalPixels(dialogUnits.x(), base);
    const int top = verticalPixels(dialogUnits.y(), base);
    const int right = horizontalPixels(dialogUnits.x() + dialogUnits.width(), base);
    const int bottom = verticalPixels(dialogUnits.y() + dialogUnits.height(), base);
    return QRect(left, top, right - left, bottom - top);
}

QFont templateFont(const char* fontName, int pointSize)
{
    const QString name = QString::fromUtf8(fontName ? fontName : "");
    QFont font;
    if (name.isEmpty() || name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("MS Shell Dlg"), Qt::CaseInsensitive) == 0) {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setStyleHint(QFont::SansSerif);
    } else {
        font = QFont(name);
    }
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

} // namespace ui
