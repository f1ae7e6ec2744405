// SPDX-License-Identifier: GPL-2.0-or-later
// The owner-drawn list box on a real widget: items as data, the drawing requests its DrawItem
// receives, one update for a whole redraw, and what assistive technology reads.

#include "modal_runner.h"

#include "ui/dialog.h"
#include "ui/list_box.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using res::ControlClass;
using namespace res;

// Drives two owner-drawn lists in a small dialog built from an in-memory template and checks the
// requests their drawing code gets. ValueList logs each request in drawn, and paint() empties that
// log, renders the list and returns what was added. A test creates a ListDialog, runs it modally
// and works in the callback, where the controls exist and are bound, then ends the dialog. The
// same item values feed both the drawing and the text read by assistive technology.
constexpr Style kList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY |
                        LBS_NOINTEGRALHEIGHT;

// The lists differ in style by LBS_NOSEL alone. The OK button gives the focus a place to go
// outside both of them.
const ControlTemplate kControls[] = {
    {ControlClass::ListBox, 1026, "", 5, 5, 81, 60, kList | LBS_NOSEL},
    {ControlClass::ListBox, 1027, "", 90, 5, 60, 60, kList},
    {ControlClass::Button, 1, "OK", 110, 80, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
const DialogTemplate kDialog = {
    9004, "Lists", "MS Sans Serif", 8, 0, 0, 160, 100, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, kControls};

// A copy of one request, kept so that it can be checked after DrawItem has returned. The drawing
// context is left out because it is of use only during the call.
struct Drawn {
    int itemID;
    ui::UINT action;
    ui::UINT state;
    ui::Rect rect;
    ui::DWORD_PTR data;
};

// Draws each value as decimal text and reports the same text to assistive technology.
class ValueList : public ui::ListBox {
public:
    // Grows with each paint, also with those the window system asks for, so it must be cleared
    // before requests are counted.
    std::vector<Drawn> drawn;
    // Part of both the drawn and the accessible text; changing it changes the text of the items
    // while their data stays the same.
    std::string prefix = "value ";

    void DrawItem(const ui::DrawItemStruct& item) override
    {
        // Logged before the early return, so the request of an empty list, with itemID -1, is
        // recorded too.
        drawn.push_back({item.itemID, item.itemAction, item.itemState, item.rcItem, item.itemData});
        if (item.itemID < 0)
            return;
        // Covers the whole row first, so that no earlier text shows through behind the new one.
        item.hDC->FillRect(item.rcItem, ui::GetSysColor(ui::COLOR_WINDOW));
        item.hDC->TextOut(item.rcItem.left, item.rcItem.top, prefix + std::to_string(item.itemData));
    }
    // Builds the text from the item's data when asked; no string is stored that could go stale.
    std::string GetItemAccessibleText(int index) const override { return prefix + std::to_string(GetItemData(index)); }
};

class ListDialog : public ui::Dialog {
public:
    ListDialog() : Dialog(kDialog) {}
    ValueList dump;       // 1026, no selection
    ValueList selectable; // 1027

protected:
    void DoDataExchange(ui::DataExchange& dx) override
    {
        Dialog::DoDataExchange(dx);
        dx.Bind(1026, dump);
        dx.Bind(1027, selectable);
    }
};

QListView* viewOf(ui::ListBox& list)
{
    // The view's viewport is the widget that takes the painting and the mouse, so tests address
    // that rather than the view itself.
    return qobject_cast<QListView*>(list.widget());
}

// Paints the list now and returns the drawing requests it made.
std::vector<Drawn> paint(ValueList& list)
{
    // Drops requests left by earlier paints. render() then paints synchronously, so the log is
    // complete when it returns.
    list.drawn.clear();
    QWidget* viewport = viewOf(list)->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32);
    viewport->render(&image);
    return list.drawn;
}

TEST(ListBox, StoresEachValueAsItsItemAndForgetsThemOnReset)
{
    ListDialog dialog;
    testing_ui::runModal(dialog, [&] {
        ValueList& list = dialog.dump;
        for (ui::DWORD_PTR value : {0x44434241u, 0u, 0xFFFFFFFFu}) {
            const int index = list.AddString(value);
            // Items are appended in the order given, so the new index is the last one: 0, 1, then
            // 2.
            EXPECT_EQ(index, list.GetCount() - 1);
        }
        EXPECT_EQ(list.GetCount(), 3);
        EXPECT_EQ(list.GetItemData(0), 0x44434241u);
        EXPECT_EQ(list.GetItemData(2), 0xFFFFFFFFu);
        // Index 3 is one past the end. The error comes back converted to the unsigned data type,
        // not as 0, which is a valid item value.
        EXPECT_EQ(list.GetItemData(3), static_cast<ui::DWORD_PTR>(ui::LB_ERR));
        EXPECT_EQ(list.SetItemData(1, 7), 0);
        EXPECT_EQ(list.GetItemData(1), 7u);
        // Returns the number of items left, 3 - 1 = 2. Later items move up, so the 7 stored at
        // index 1 is now at index 0.
        EXPECT_EQ(list.DeleteString(0), 2);
        EXPECT_EQ(list.GetItemData(0), 7u);
        list.ResetContent();
        EXPECT_EQ(list.GetCount(), 0);
        dialog.EndDialog(ui::IDOK);
    });
}

TEST(ListBox, DrawsEveryVisibleItemEntireAtAFixedHeightWithItsData)
{
    ListDialog dialog;
    testing_ui::runModal(dialog, [&] {
        ValueList& list = dialog.dump;
        // Data is four times the index, so a mix-up of the two would show: item 5 carries 20.
        for (ui::DWORD_PTR value = 0; value < 48; ++value)
            list.AddString(value * 4);
        const int height = list.GetItemHeight(0);
        EXPECT_EQ(height, QFontMetrics(list.widget()->font()).height());
        const std::vector<Drawn> drawn = paint(list);
        const int width = viewOf(list)->viewport()->width();
        // Rounds up to count a row cut off at the bottom: 100 pixels with rows of 13 give (100 +
        // 12) / 13 = 8.
        const int visible = (viewOf(list)->viewport()->height() + height - 1) / height;
        ASSERT_EQ(static_cast<int>(drawn.size()), visible);
        for (int i = 0; i < visible; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(drawn[i].itemID, i);
            EXPECT_EQ(drawn[i].action, ui::ODA_DRAWENTIRE);
            // Right and bottom are exclusive, so rows meet without overlap: at a height of 13, row
            // 2 runs from 26 to 39. A row cut off by the viewport still gets its full rectangle.
            EXPECT_EQ(drawn[i].rect, (ui::Rect{0, i * height, width, (i + 1) * height}));
            EXPECT_EQ(drawn[i].data, static_cast<ui::DWORD_PTR>(i * 4));
            EXPECT_EQ(list.GetItemRect(i), drawn[i].rect);
        }
        dialog.EndDialog(ui::IDOK);
    });
}

TEST(ListBox, FocusAndSelectionReachDrawItemInTheItemState)
{
    ListDialog dialog;
    testing_ui::runModal(dialog, [&] {
        for (ValueList* list : {&dialog.dump, &dialog.selectable})
            for (ui::DWORD_PTR value : {10u, 20u, 30u})
                list->AddString(value);
        // Qt gives keyboard focus to a widget of the active window, so without this the focus
        // state could be missing from the requests.
        QApplication::setActiveWindow(dialog.widget());

        // A list without selection: a click moves the focus rectangle but selects nothing.
        dialog.dump.SetFocus();
        QTest::mouseClick(viewOf(dialog.dump)->viewport(), Qt::LeftButton, {},
                          ui::toQRect(dialog.dump.GetItemRect(1)).center());
        EXPECT_EQ(dialog.dump.GetCurSel(), ui::LB_ERR);
        EXPECT_EQ(dialog.dump.SetCurSel(1), ui::LB_ERR);
        std::vector<Drawn> drawn = paint(dialog.dump);
        ASSERT_EQ(drawn.size(), 3u);
        EXPECT_EQ(drawn[0].state, 0u);
        // Compared as a whole value, so this also shows that the selected bit is not set.
        EXPECT_EQ(drawn[1].state, ui::ODS_FOCUS);
        EXPECT_EQ(drawn[2].state, 0u);

        // A list with selection, the focus elsewhere.
        EXPECT_EQ(dialog.selectable.SetCurSel(2), 2);
        EXPECT_EQ(dialog.selectable.GetCurSel(), 2);
        drawn = paint(dialog.selectable);
        ASSERT_EQ(drawn.size(), 3u);
        // No focus bit here, although this is the current item, because the focus is still in the
        // other list.
        EXPECT_EQ(drawn[2].state, ui::ODS_SELECTED);
        EXPECT_EQ(drawn[0].state, 0u);
        EXPECT_EQ(ui::GetFocus(), &dialog.dump);
        dialog.EndDialog(ui::IDOK);
    });
}

TEST(ListBox, AnEmptyListDrawsOneRequestWithoutItemAndTheFocusWhenItHasIt)
{
    ListDialog dialog;
    testing_ui::runModal(dialog, [&] {
        QApplication::setActiveWindow(dialog.widget());
        // Moves the focus off the list, which is the first tab stop, so that the first paint shows
        // the state without focus.
        dialog.GetDlgItem(1)->SetFocus();
        std::vector<Drawn> drawn = paint(dialog.dump);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].itemID, -1);
        EXPECT_EQ(drawn[0].state, 0u);
        // The height can be asked for with no items, and the single request covers one row, not
        // the whole list.
        EXPECT_EQ(drawn[0].rect.Height(), dialog.dump.GetItemHeight(0));

        dialog.dump.SetFocus();
        drawn = paint(dialog.dump);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].itemID, -1);
        EXPECT_EQ(drawn[0].state, ui::ODS_FOCUS);
        dialog.EndDialog(ui::IDOK);
    });
}

// Counts the paint events of a widget and the area they cover.
class PaintCounter : public QObject {
public:
    int paints = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        // Lets the event go on to the viewport; returning true would swallow the paint and
        // DrawItem would not run.
        return false;
    }
};

TEST(ListBox, InvalidatingTheWholeClientAreaRedrawsEveryLineInOneUpdate)
{
    ListDialog dialog;
    testing_ui::runModal(dialog, [&] {
        for (ui::DWORD_PTR value = 0; value < 4; ++value)
            dialog.dump.AddString(value);
        QWidget* viewport = viewOf(dialog.dump)->viewport();
        // Paints from showing the window and adding items must be over before counting starts, or
        // they would be added to the one expected.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.widget()));
        QCoreApplication::processEvents();
        PaintCounter counter;
        viewport->installEventFilter(&counter);
        dialog.dump.drawn.clear();
        dialog.dump.InvalidateRect(nullptr, ui::TRUE);
        dialog.dump.NotifyItemTextsChanged(); // tells assistive technology, repaints nothing
        // Runs the event loop so that the queued repaint is delivered while the filter is still
        // installed.
        QTest::qWait(50);
        viewport->removeEventFilter(&counter);
        EXPECT_EQ(counter.paints, 1);
        EXPECT_EQ(counter.painted, QRegion(viewport->rect()));
        // All four items fit in the list, so four requests mean one for each.
        EXPECT_EQ(dialog.dump.drawn.size(), 4u);
        dialog.EndDialog(ui::IDOK);
    });
}

TEST(ListBox, AssistiveTechnologyReadsEachItemsTextFromTheControlClass)
{
    ListDialog dialog;
    testing_ui::runModal(dialog, [&] {
        for (ui::DWORD_PTR value : {16u, 32u})
            dialog.dump.AddString(value);
        // Qt keeps and owns this interface, so it is not deleted here.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(dialog.dump.widget());
        ASSERT_NE(list, nullptr);
        QStringList names;
        for (int i = 0; i < list->childCount(); ++i)
            names << list->child(i)->text(QAccessible::Name);
        EXPECT_EQ(names, (QStringList{"value 16", "value 32"}));

        dialog.dump.prefix = "now ";
        dialog.dump.NotifyItemTextsChanged();
        // Read through the interface obtained before the change: the new prefix shows up at once,
        // with the item's data still 32.
        EXPECT_EQ(list->child(1)->text(QAccessible::Name), QStringLiteral("now 32"));
        dialog.EndDialog(ui::IDOK);
    });
}

} // namespace
