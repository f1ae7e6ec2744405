// SPDX-License-Identifier: GPL-2.0-or-later
// The drawing context: system colours from the palette, text placed by its cell's top left
// corner, saved and restored state, and a focus rectangle that a second drawing removes.

#include "ui/device_context.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(DeviceContext, SystemColoursAreTheMatchingPaletteRoles)
{
    struct Case {
        int index;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    const Case cases[] = {
        {ui::COLOR_WINDOW, QPalette::Active, QPalette::Base},
        {ui::COLOR_WINDOWTEXT, QPalette::Active, QPalette::Text},
        {ui::COLOR_HIGHLIGHT, QPalette::Active, QPalette::Highlight},
        {ui::COLOR_HIGHLIGHTTEXT, QPalette::Active, QPalette::HighlightedText},
        {ui::COLOR_GRAYTEXT, QPalette::Disabled, QPalette::Text},
    };
    QPalette palette = QApplication::palette();
    // Distinct colours, so that a wrong role cannot pass by accident.
    palette.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Text, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(7, 8, 9));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(10, 11, 12));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(13, 14, 15));
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(palette);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ui::GetSysColor(c.index), ui::toColorRef(palette.color(c.group, c.role)));
    }
    QApplication::setPalette(saved);
    EXPECT_EQ(ui::RGB(0, 0, 255), 0x00FF0000u);
    EXPECT_EQ(ui::toQColor(ui::RGB(0, 0, 255)), QColor(0, 0, 255));
}

struct Canvas {
    QWidget window;
    QImage image{120, 40, QImage::Format_RGB32};
    Canvas() { image.fill(Qt::white); }
};

QRect inked(const QImage& image, QRgb background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(DeviceContext, TextOutPlacesTheTextCellsTopLeftCornerAndUsesTheTextColour)
{
    Canvas canvas;
    QPainter painter(&canvas.image);
    painter.setFont(canvas.window.font());
    ui::DeviceContext dc(painter, canvas.window);
    dc.SetBkMode(ui::TRANSPARENT);
    EXPECT_EQ(dc.SetTextColor(ui::RGB(0, 0, 255)), ui::toColorRef(canvas.window.palette().color(QPalette::Text)));
    const ui::Size extent = dc.GetTextExtent("188:  ");
    dc.TextOut(10, 12, "188:  ");
    painter.end();

    const QRect ink = inked(canvas.image, qRgb(255, 255, 255));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 10);
    EXPECT_LT(ink.right(), 10 + extent.cx);
    EXPECT_GE(ink.top(), 12);
    EXPECT_LT(ink.bottom(), 12 + extent.cy);
    // Blue ink only: no background was filled in transparent mode.
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x) {
            const QRgb pixel = canvas.image.pixel(x, y);
            EXPECT_TRUE(qRed(pixel) == qGreen(pixel) && qBlue(pixel) >= qRed(pixel)) << x << "," << y;
        }
}

TEST(DeviceContext, RestoreDcBringsBackTheSavedSettings)
{
    Canvas canvas;
    QPainter painter(&canvas.image);
    ui::DeviceContext dc(painter, canvas.window);
    dc.SetTextColor(ui::RGB(1, 1, 1));
    const int saved = dc.SaveDC();
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::RGB(0, 0, 255));
    dc.SaveDC();
    dc.SetTextColor(ui::RGB(9, 9, 9));
    EXPECT_EQ(dc.RestoreDC(saved), ui::TRUE);
    EXPECT_EQ(dc.GetTextColor(), ui::RGB(1, 1, 1));
    EXPECT_EQ(dc.GetBkMode(), ui::OPAQUE);
    EXPECT_EQ(dc.RestoreDC(saved), ui::FALSE); // nothing left to restore
}

TEST(DeviceContext, FocusRectangleIsDottedJustInsideAndASecondOneRemovesIt)
{
    Canvas canvas;
    canvas.image.fill(qRgb(0, 0, 128));
    QPainter painter(&canvas.image);
    ui::DeviceContext dc(painter, canvas.window);
    const ui::Rect rect{4, 6, 54, 19};
    dc.DrawFocusRect(rect);
    painter.end();
    const QImage once = canvas.image.copy();
    EXPECT_EQ(inked(once, qRgb(0, 0, 128)), ui::toQRect(rect));
    // Dotted: neighbouring pixels of the top edge differ.
    EXPECT_NE(once.pixel(10, 6), once.pixel(11, 6));
    EXPECT_EQ(once.pixel(20, 12), qRgb(0, 0, 128)); // the inside is untouched

    painter.begin(&canvas.image);
    ui::DeviceContext again(painter, canvas.window);
    again.DrawFocusRect(rect);
    painter.end();
    EXPECT_TRUE(inked(canvas.image, qRgb(0, 0, 128)).isEmpty());
}

} // namespace
