// SPDX-License-Identifier: GPL-2.0-or-later
// Draws icon 128 (the application: an expansion card in its slot, 32x32 and 16x16) and icon 130
// (a row of bus slots under a magnifying glass, 32x32) in the sixteen colours of the classic
// palette plus a transparent mask, and writes them as <id>-<size>.png into the folder given;
// icon 128 also at the desktop's larger sizes (22 to 256) and as the scalable 128.svg.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The sixteen colours icons of this kind are drawn in.
const QRgb kPalette[16] = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

enum Colour {
    Black,
    Maroon,
    Green,
    Olive,
    Navy,
    Purple,
    Teal,
    Silver,
    Gray,
    Red,
    Lime,
    Yellow,
    Blue,
    Fuchsia,
    Aqua,
    White
};

QColor colour(Colour c)
{
    return QColor(kPalette[c]);
}

// Maps every pixel to the nearest palette colour; pixels less than half opaque become the
// transparent entry.
QImage toPalette(const QImage& drawn)
{
    QVector<QRgb> table(kPalette, kPalette + 16);
    table.push_back(qRgba(0, 0, 0, 0));
    QImage indexed(drawn.size(), QImage::Format_Indexed8);
    indexed.setColorTable(table);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb pixel = drawn.pixel(x, y);
            if (qAlpha(pixel) < 128) {
                indexed.setPixel(x, y, 16);
                continue;
            }
            int best = 0;
            long bestDistance = -1;
            for (int i = 0; i < 16; ++i) {
                const long dr = qRed(pixel) - qRed(kPalette[i]);
                const long dg = qGreen(pixel) - qGreen(kPalette[i]);
                const long db = qBlue(pixel) - qBlue(kPalette[i]);
                const long distance = dr * dr + dg * dg + db * db;
                if (bestDistance < 0 || distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                }
            }
            indexed.setPixel(x, y, best);
        }
    }
    return indexed;
}

QImage draw(int size, const std::function<void(QPainter&)>& paint)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    paint(painter);
    painter.end();
    return toPalette(image);
}

// One filled rectangle of a design drawn on a 32x32 grid.
struct Cell {
    int x, y, w, h;
    Colour c;
};

// An expansion card standing in a slot: green board, black chips, gold contact fingers, a
// metal bracket on the left, and a blue thread woven along the top edge. The pixel images of
// every size and the scalable one are all drawn from this one list.
std::vector<Cell> cardDesign()
{
    std::vector<Cell> cells{
        {1, 2, 3, 28, Gray},                          // bracket
        {2, 3, 1, 26, Silver}, {4, 6, 26, 18, Green}, // board
        {4, 6, 26, 1, Lime},   {8, 10, 8, 8, Black},  // chips
        {9, 11, 6, 6, Gray},   {19, 10, 8, 5, Black}, {19, 17, 4, 4, Black},
    };
    for (int x = 8; x < 28; x += 2) // contact fingers
        cells.push_back({x, 24, 1, 3, Yellow});
    cells.push_back({6, 27, 24, 3, Navy}); // the slot it stands in
    for (int x = 5; x < 30; x += 4) {      // the thread
        cells.push_back({x, 3, 2, 1, Blue});
        cells.push_back({x + 2, 4, 2, 1, Aqua});
    }
    return cells;
}

void paintCard(QPainter& p)
{
    p.setPen(Qt::NoPen);
    for (const Cell& cell : cardDesign())
        p.fillRect(cell.x, cell.y, cell.w, cell.h, colour(cell.c));
}

// The card at a size other than its 32 pixels: scaled as a drawing, so that sizes that are not
// a multiple of 32 keep its proportions. Kept in full colour, as desktops show large icons.
QImage drawCardAt(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, size % 32 != 0);
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(Qt::NoPen);
    for (const Cell& cell : cardDesign())
        painter.fillRect(QRectF(cell.x, cell.y, cell.w, cell.h), colour(cell.c));
    painter.end();
    return image;
}

// The same card as a scalable image for the desktop's icon theme.
QByteArray cardSvg()
{
    QByteArray svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!-- SPDX-License-Identifier: GPL-2.0-or-later -->\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\" "
                     "shape-rendering=\"crispEdges\">\n";
    for (const Cell& cell : cardDesign()) {
        svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                   .arg(cell.x)
                   .arg(cell.y)
                   .arg(cell.w)
                   .arg(cell.h)
                   .arg(colour(cell.c).name())
                   .toUtf8();
    }
    svg += "</svg>\n";
    return svg;
}

void paintSmallCard(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.fillRect(0, 1, 2, 14, colour(Gray));
    p.fillRect(2, 3, 13, 9, colour(Green));
    p.fillRect(4, 5, 4, 4, colour(Black));
    p.fillRect(10, 5, 3, 3, colour(Black));
    for (int x = 4; x < 14; x += 2)
        p.fillRect(x, 12, 1, 2, colour(Yellow));
    p.fillRect(3, 14, 12, 2, colour(Navy));
    for (int x = 2; x < 15; x += 4)
        p.fillRect(x, 1, 2, 1, colour(Blue));
}

// Three bus slots seen from above with a magnifying glass over the middle one.
void paintSlots(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.fillRect(2, 4, 28, 24, colour(Teal)); // mainboard
    for (int y = 7; y < 26; y += 7) {
        p.fillRect(4, y, 24, 3, colour(White));
        p.fillRect(5, y + 1, 22, 1, colour(Silver));
    }
    p.setPen(QPen(colour(Black), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRect(12, 9, 11, 11)); // lens
    p.setPen(QPen(colour(Maroon), 3));
    p.drawLine(22, 20, 28, 27); // handle
}

bool save(const QImage& image, const QDir& folder, int id, int size)
{
    const QString path = folder.filePath(QStringLiteral("%1-%2.png").arg(id).arg(size));
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool saveSvg(const QByteArray& svg, const QDir& folder, int id)
{
    const QString path = folder.filePath(QStringLiteral("%1.svg").arg(id));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(svg) != svg.size()) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = save(draw(32, paintCard), folder, 128, 32) && save(draw(16, paintSmallCard), folder, 128, 16) &&
              save(draw(32, paintSlots), folder, 130, 32) && saveSvg(cardSvg(), folder, 128);
    // The application icon at the desktop icon theme's other sizes.
    for (const int size : {22, 24, 48, 64, 128, 256})
        ok = ok && save(drawCardAt(size), folder, 128, size);
    return ok ? 0 : 1;
}
