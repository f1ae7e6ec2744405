// SPDX-License-Identifier: GPL-2.0-or-later
// The data dump list on a real owner-drawn list box: the texts each line draws, where and in
// which colours, what assistive technology reads, and how a change of format is redrawn.

#include "browser/data_display.h"

#include "tests/browser/dialog_runner.h"
#include "tests/browser/recording_paint_device.h"

#include "ui/device_context.h"
#include "ui/dialog.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace res;

// As on the device page: owner-drawn fixed, no strings, notify, no integral height, no
// selection, border, vertical scroll bar. The lists are tall enough to show 48 lines.
constexpr Style kDumpStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_OWNERDRAWFIXED |
                             LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_NOSEL;
constexpr Style kSelectableStyle = kDumpStyle & ~LBS_NOSEL;

const ControlTemplate kControls[] = {
    {ControlClass::ListBox, 1026, "", 5, 5, 110, 420, kDumpStyle},
    {ControlClass::ListBox, 1040, "", 120, 5, 110, 60, kSelectableStyle},
    {ControlClass::Edit, 1001, "", 120, 70, 40, 12, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP},
};
const DialogTemplate kDialog = {9402, "", "MS Sans Serif", 8, 0, 0, 240, 430, WS_POPUP | WS_CAPTION, kControls};

class DumpDialog : public ui::Dialog {
public:
    DumpDialog() : Dialog(kDialog) {}

    CDataDisplay dump;
    CDataDisplay selectable;

protected:
    void DoDataExchange(ui::DataExchange& dx) override
    {
        Dialog::DoDataExchange(dx);
        dx.Bind(1026, dump);
        dx.Bind(1040, selectable);
    }
};

// What one rendering of a list drew, in the list's own coordinates.
struct Drawing {
    std::vector<RecordedText> texts;
    std::vector<RecordedFill> fills;
    std::vector<QRectF> outlines;
    QPoint viewport; // the client area's top left corner
};

Drawing render(ui::Window& list)
{
    QWidget* widget = list.widget();
    RecordingPaintDevice device(widget->size());
    widget->render(&device);
    Drawing drawing{device.texts, device.fills, device.outlines, {}};
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        drawing.viewport = area->viewport()->pos();
    return drawing;
}

// The texts of one line: offset and data, told apart by the line's baseline.
struct Line {
    std::optional<RecordedText> offset;
    std::optional<RecordedText> data;
};

std::vector<Line> linesOf(const Drawing& drawing)
{
    std::vector<Line> lines;
    std::optional<qreal> baseline;
    for (const RecordedText& text : drawing.texts) {
        if (!baseline || text.position.y() != *baseline) {
            lines.push_back({text, std::nullopt});
            baseline = text.position.y();
        } else if (!lines.back().data) {
            lines.back().data = text;
        }
    }
    return lines;
}

QColor paletteColour(QPalette::ColorGroup group, QPalette::ColorRole role)
{
    return QApplication::palette().color(group, role);
}

std::string accessibleText(ui::Window& list, int item)
{
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list.widget());
    if (view == nullptr || item >= view->childCount())
        return "<no accessible item>";
    return view->child(item)->text(QAccessible::Name).toStdString();
}

std::uint32_t valueOf(std::array<std::uint8_t, 4> bytes)
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
}

TEST(CDataDisplay, DrawsEveryLineInEachFormat)
{
    const std::uint32_t values[] = {valueOf({0x41, 0x42, 0x43, 0x44}), 0, valueOf({0x01, 0xff, 0x00, 0x00}),
                                    0x00000141};
    const struct {
        int format;
        std::array<const char*, 4> lines;
    } cases[] = {
        {0, {"44  43  42  41", "00  00  00  00", "00  00  ff  01", "00  00  01  41"}},
        {1, {"4443  4241", "0000  0000", "0000  ff01", "0000  0141"}},
        {2, {"44434241", "00000000", "0000ff01", "00000141"}},
        {3, {"68  67  66  65", "0  0  0  0", "0  0  255  1", "0  0  1  65"}},
        {4, {"17475 16961", "0 0", "0 65281", "0 321"}},
        {5, {"1145258561", "0", "65281", "321"}},
        {6, {"44  43  42  41  |DCBA|", "00  00  00  00  |....|", "00  00  ff  01  |....|", "00  00  01  41  |...A|"}},
        {7, {"4443  4241 |CA|", "0000  0000 |..|", "0000  ff01 |..|", "0000  0141 |.A|"}},
    };
    const char* offsets[] = {"  0:  ", "  4:  ", "  8:  ", " 12:  "};

    DumpDialog dialog;
    browser_test::runWhileUp(dialog, [&] {
        for (std::uint32_t value : values)
            dialog.dump.AddValue(value);
        const QColor offsetColour(0, 0, 255);
        const QColor dataColour = paletteColour(QPalette::Active, QPalette::Text);
        const int offsetWidth = QFontMetrics(dialog.dump.widget()->font()).horizontalAdvance(QStringLiteral("000:  "));
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "format " << c.format);
            dialog.dump.SetFormat(c.format);
            const Drawing drawing = render(dialog.dump);
            const std::vector<Line> lines = linesOf(drawing);
            ASSERT_EQ(lines.size(), 4u);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                ASSERT_TRUE(lines[i].data);
                EXPECT_EQ(lines[i].offset->text.toStdString(), offsets[i]);
                EXPECT_EQ(lines[i].data->text.toStdString(), c.lines[i]);
                EXPECT_EQ(lines[i].offset->color, offsetColour);
                EXPECT_EQ(lines[i].data->color, dataColour);
                // The data column starts where "000:  " ends in the list's font.
                EXPECT_EQ(lines[i].data->position.x(), drawing.viewport.x() + offsetWidth);
                EXPECT_EQ(accessibleText(dialog.dump, static_cast<int>(i)), std::string(offsets[i]) + c.lines[i]);
            }
        }
    });
}

// The program's layout direction, right to left while it lives (as -reverse makes it).
struct RightToLeft {
    RightToLeft() { QApplication::setLayoutDirection(Qt::RightToLeft); }
    ~RightToLeft() { QApplication::setLayoutDirection(Qt::LeftToRight); }
};

// A painter begun on a widget on screen draws text in the widget's direction; one begun on the
// recording device would not, so it is given the widget's direction, as on screen.
Drawing renderInItsDirection(ui::Window& list)
{
    QWidget* widget = list.widget();
    RecordingPaintDevice device(widget->size());
    {
        QPainter painter(&device);
        painter.setLayoutDirection(widget->layoutDirection());
        widget->render(&painter);
    }
    Drawing drawing{device.texts, device.fills, device.outlines, {}};
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        drawing.viewport = area->viewport()->pos();
    return drawing;
}

TEST(CDataDisplay, LinesReadLeftToRightInARightToLeftWindow)
{
    const RightToLeft direction;
    DumpDialog dialog;
    browser_test::runWhileUp(dialog, [&] {
        ASSERT_TRUE(dialog.dump.widget()->isRightToLeft());
        dialog.dump.AddValue(valueOf({0x41, 0x42, 0x43, 0x44}));
        dialog.dump.AddValue(valueOf({0x01, 0xff, 0x00, 0x00}));
        const int offsetWidth = QFontMetrics(dialog.dump.widget()->font()).horizontalAdvance(QStringLiteral("000:  "));
        const struct {
            int format;
            const char* first;
        } cases[] = {{0, "44  43  42  41"}, {6, "44  43  42  41  |DCBA|"}, {4, "17475 16961"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "format " << c.format);
            dialog.dump.SetFormat(c.format);
            const Drawing drawing = renderInItsDirection(dialog.dump);
            // Each line is drawn as two texts, offset then data, each read from the left as in a
            // left-to-right window; turned round, they would be cut into runs drawn right to left.
            const std::vector<Line> lines = linesOf(drawing);
            ASSERT_EQ(drawing.texts.size(), 4u);
            ASSERT_EQ(lines.size(), 2u);
            ASSERT_TRUE(lines[0].data);
            EXPECT_EQ(lines[0].offset->text, QStringLiteral("  0:  "));
            EXPECT_EQ(lines[0].data->text.toStdString(), c.first);
            EXPECT_EQ(lines[1].offset->text, QStringLiteral("  4:  "));
            EXPECT_EQ(lines[0].data->position.x(), drawing.viewport.x() + offsetWidth);
        }
    });
}

// A line whose bytes the driver did not read says so in every format, in grey, and to assistive
// technology; it never reads as zeros.
TEST(CDataDisplay, LinesThatWereNotReadSaySoInEveryFormat)
{
    DumpDialog dialog;
    browser_test::runWhileUp(dialog, [&] {
        dialog.dump.AddValue(0);
        dialog.dump.AddUnreadLine();
        dialog.dump.AddUnreadLine();
        const QColor dataColour = paletteColour(QPalette::Active, QPalette::Text);
        const QColor greyColour = paletteColour(QPalette::Disabled, QPalette::Text);
        for (int format = 0; format < 8; ++format) {
            SCOPED_TRACE(testing::Message() << "format " << format);
            dialog.dump.SetFormat(format);
            const std::vector<Line> lines = linesOf(render(dialog.dump));
            ASSERT_EQ(lines.size(), 3u);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                ASSERT_TRUE(lines[i].data);
                const bool read = i == 0;
                EXPECT_EQ(lines[i].data->text.toStdString() == "not read", !read) << i;
                EXPECT_EQ(lines[i].data->color, read ? dataColour : greyColour) << i;
            }
            EXPECT_EQ(accessibleText(dialog.dump, 1), "  4:  not read");
            EXPECT_EQ(accessibleText(dialog.dump, 2), "  8:  not read");
            EXPECT_NE(accessibleText(dialog.dump, 0), "  0:  not read");
        }
    });
}

TEST(CDataDisplay, OffsetsEndWhereTheDataColumnStarts)
{
    DumpDialog dialog;
    browser_test::runWhileUp(dialog, [&] {
        for (int i = 0; i < 48; ++i)
            dialog.dump.AddValue(0);
        const Drawing drawing = render(dialog.dump);
        const std::vector<Line> lines = linesOf(drawing);
        ASSERT_EQ(lines.size(), 48u);
        EXPECT_EQ(lines.front().offset->text, QStringLiteral("  0:  "));
        EXPECT_EQ(lines[25].offset->text, QStringLiteral("100:  "));
        EXPECT_EQ(lines.back().offset->text, QStringLiteral("188:  "));
        const qreal dataX = lines.front().data->position.x();
        for (const Line& line : lines) {
            SCOPED_TRACE(line.offset->text.toStdString());
            ASSERT_TRUE(line.data);
            EXPECT_EQ(line.data->position.x(), dataX);
            // Right-aligned: each offset ends at the data column, to the pixel the widths allow.
            EXPECT_NEAR(line.offset->position.x() + line.offset->width, dataX, 1.0);
        }
        // "188:  " is wider than "  0:  " yet ends at the same x.
        EXPECT_LT(lines.back().offset->position.x(), lines.front().offset->position.x());
        EXPECT_EQ(accessibleText(dialog.dump, 47), "188:  00  00  00  00");
    });
}

TEST(CDataDisplay, KeepsTheOffsetColumnItMeasuredFirst)
{
    DumpDialog dialog;
    browser_test::runWhileUp(dialog, [&] {
        dialog.dump.AddValue(0);
        const qreal firstX = linesOf(render(dialog.dump)).at(0).data->position.x();
        QFont larger = dialog.dump.widget()->font();
        larger.setPointSize(larger.pointSize() * 3);
        dialog.dump.widget()->setFont(larger);
        const std::vector<Line> lines = linesOf(render(dialog.dump));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].data->position.x(), firstX);
    });
}

TEST(CDataDisplay, SetFormatReturnsThePreviousCodeAndCodesOutsideTheRangeDrawNoData)
{
    DumpDialog dialog;
    browser_test::runWhileUp(dialog, [&] {
        dialog.dump.AddValue(0x44434241);
        dialog.dump.AddValue(0);
        const struct {
            int format;
            int previous;
            const char* line;
        } cases[] = {{4, 0, "17475 16961"}, {8, 4, ""}, {-1, 8, ""}, {1000, -1, ""}, {2, 1000, "44434241"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "format " << c.format);
            EXPECT_EQ(dialog.dump.SetFormat(c.format), c.previous);
            const std::vector<Line> lines = linesOf(render(dialog.dump));
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0].offset->text, QStringLiteral("  0:  "));
            EXPECT_EQ(lines[1].offset->text, QStringLiteral("  4:  "));
            // An empty data text may be drawn or left out; either way nothing shows.
            EXPECT_EQ(lines[0].data ? lines[0].data->text.toStdString() : "", c.line);
            EXPECT_EQ(accessibleText(dialog.dump, 0), std::string("  0:  ") + c.line);
        }
    });
}

// Records the paint events of a list's client area.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* surface) { surface->installEventFilter(this); }
    std::vector<QRegion> paints;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            paints.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

TEST(CDataDisplay, SetFormatRepaintsTheWholeClientAreaOnce)
{
    DumpDialog dialog;
    browser_test::runWhileUp(dialog, [&] {
        // Two lines in a list that could show many: the whole area is more than the lines.
        dialog.dump.AddValue(1);
        dialog.dump.AddValue(2);
        QWidget* viewport = qobject_cast<QAbstractScrollArea*>(dialog.dump.widget())->viewport();
        QTest::qWait(100); // the first paint goes by
        PaintRecorder recorder(viewport);
        dialog.dump.SetFormat(5);
        QElapsedTimer timer;
        timer.start();
        while (recorder.paints.empty() && timer.elapsed() < 3000)
            QTest::qWait(10);
        QTest::qWait(50);
        ASSERT_EQ(recorder.paints.size(), 1u);
        EXPECT_EQ(recorder.paints[0], QRegion(viewport->rect()));
    });
}

TEST(CDataDisplay, ASelectedLineUsesTheHighlightOnlyWhileTheListHasTheFocus)
{
    DumpDialog dialog;
    browser_test::runWhileUp(dialog, [&] {
        dialog.selectable.AddValue(0x41);
        dialog.selectable.AddValue(0x42);
        ASSERT_EQ(dialog.selectable.SetCurSel(1), 1);
        QApplication::setActiveWindow(dialog.widget());

        const struct {
            bool focused;
            QColor background;
        } cases[] = {{true, paletteColour(QPalette::Active, QPalette::Highlight)},
                     {false, paletteColour(QPalette::Disabled, QPalette::Text)}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.focused ? "focused" : "not focused");
            if (c.focused)
                dialog.selectable.SetFocus();
            else
                dialog.GetDlgItem(1001)->SetFocus();
            ASSERT_EQ(ui::GetFocus() == &dialog.selectable, c.focused);

            const Drawing drawing = render(dialog.selectable);
            const ui::Rect selectedRect = dialog.selectable.GetItemRect(1);
            bool filled = false;
            for (const RecordedFill& fill : drawing.fills)
                if (fill.rect.top() == drawing.viewport.y() + selectedRect.top && fill.color == c.background)
                    filled = true;
            EXPECT_TRUE(filled);
            const std::vector<Line> lines = linesOf(drawing);
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0].data->color, paletteColour(QPalette::Active, QPalette::Text));
            EXPECT_EQ(lines[1].data->color, paletteColour(QPalette::Active, QPalette::HighlightedText));
            EXPECT_EQ(lines[1].offset->color, QColor(0, 0, 255));
        }
    });
}

TEST(CDataDisplay, AnEmptyListDrawsTheWindowBackgroundAndTheFocusOnly)
{
    DumpDialog dialog;
    browser_test::runWhileUp(dialog, [&] {
        QApplication::setActiveWindow(dialog.widget());
        dialog.dump.SetFormat(3);
        for (bool focused : {false, true}) {
            SCOPED_TRACE(focused ? "focused" : "not focused");
            if (focused)
                dialog.dump.SetFocus();
            else
                dialog.GetDlgItem(1001)->SetFocus();
            const Drawing drawing = render(dialog.dump);
            EXPECT_TRUE(drawing.texts.empty());
            // The first line's place, as a line of the list would take it.
            const QWidget* viewport = qobject_cast<QAbstractScrollArea*>(dialog.dump.widget())->viewport();
            const QRectF firstLine(drawing.viewport,
                                   QSizeF(viewport->width(), QFontMetrics(viewport->font()).height()));
            const QColor window = paletteColour(QPalette::Active, QPalette::Base);
            bool filled = false;
            for (const RecordedFill& fill : drawing.fills)
                filled = filled || (fill.color == window && fill.rect == firstLine);
            EXPECT_TRUE(filled);
            // Outlines inside the client area; the list's frame lies around it.
            std::vector<QRectF> inside;
            for (const QRectF& outline : drawing.outlines)
                if (QRectF(drawing.viewport, viewport->size()).contains(outline))
                    inside.push_back(outline);
            if (focused) {
                ASSERT_EQ(inside.size(), 1u);
                EXPECT_TRUE(firstLine.contains(inside[0]));
                EXPECT_GT(inside[0].width(), firstLine.width() - 2);
            } else {
                EXPECT_TRUE(inside.empty());
            }
        }
    });
}

// The list here repaints whole lines, but a focus-change request on its own, as the window system
// sends it, toggles the focus rectangle and draws nothing else.
TEST(CDataDisplay, AFocusChangeRequestDrawsOnlyTheFocusRectangle)
{
    DumpDialog dialog;
    browser_test::runWhileUp(dialog, [&] {
        dialog.dump.AddValue(0x44434241);
        QWidget* viewport = qobject_cast<QAbstractScrollArea*>(dialog.dump.widget())->viewport();
        RecordingPaintDevice device(viewport->size());
        QPainter painter(&device);
        ui::DeviceContext dc(painter, *viewport);
        ui::DrawItemStruct item;
        item.CtlID = 1026;
        item.itemID = 0;
        item.itemAction = ui::ODA_FOCUS;
        item.itemState = ui::ODS_FOCUS;
        item.hwndItem = &dialog.dump;
        item.hDC = &dc;
        item.rcItem = dialog.dump.GetItemRect(0);
        item.itemData = 0x44434241;
        dialog.dump.DrawItem(item);
        painter.end();
        EXPECT_TRUE(device.texts.empty());
        EXPECT_TRUE(device.fills.empty());
        ASSERT_EQ(device.outlines.size(), 1u);
        EXPECT_TRUE(QRectF(ui::toQRect(item.rcItem)).contains(device.outlines[0]));
    });
}

} // namespace

namespace {

// Makes `palette` the application's for the scope of one test.
class ScopedPalette {
public:
    explicit ScopedPalette(const QPalette& palette) : m_saved(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~ScopedPalette() { QApplication::setPalette(m_saved); }
    ScopedPalette(const ScopedPalette&) = delete;
    ScopedPalette& operator=(const ScopedPalette&) = delete;

private:
    QPalette m_saved;
};

double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double x = luminance(a);
    const double y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST(CDataDisplay, OffsetsArePureBlueOnALightWindowAndAReadableBlueOnADarkOne)
{
    struct Case {
        const char* what;
        QColor window;
        QColor text;
        bool pureBlue;
    };
    const Case cases[] = {
        {"light", QColor(255, 255, 255), QColor(0, 0, 0), true},
        {"light grey", QColor(192, 192, 192), QColor(0, 0, 0), true},
        {"dark", QColor(53, 53, 53), QColor(230, 230, 230), false},
        {"black", QColor(0, 0, 0), QColor(255, 255, 255), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPalette palette = QApplication::palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, c.window);
            palette.setColor(group, QPalette::Text, c.text);
        }
        ScopedPalette scoped(palette);
        DumpDialog dialog;
        browser_test::runWhileUp(dialog, [&] {
            dialog.dump.AddValue(0x41);
            dialog.dump.AddValue(0x42);
            const Drawing drawing = render(dialog.dump);
            // The lines stand on the window colour.
            bool onWindow = false;
            for (const RecordedFill& fill : drawing.fills)
                onWindow = onWindow || fill.color == c.window;
            EXPECT_TRUE(onWindow);
            const std::vector<Line> lines = linesOf(drawing);
            ASSERT_EQ(lines.size(), 2u);
            for (const Line& line : lines) {
                ASSERT_TRUE(line.offset);
                const QColor offset = line.offset->color;
                EXPECT_GE(contrast(offset, c.window), 4.5) << offset.name().toStdString();
                if (c.pureBlue) {
                    EXPECT_EQ(offset, QColor(0, 0, 255));
                }
                EXPECT_EQ(offset.blue(), 255) << "still a blue";
                EXPECT_EQ(offset.red(), offset.green());
                EXPECT_EQ(line.data->color, c.text);
            }
        });
    }
}

} // namespace
