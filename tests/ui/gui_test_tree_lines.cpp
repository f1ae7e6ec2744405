// SPDX-License-Identifier: GPL-2.0-or-later
// Tree lines follow the template's styles: a tree made with lines joins its root items (with
// lines at the root), one made without draws none.

#include "modal_runner.h"

#include "ui/detail/line_colour.h"
#include "ui/dialog.h"
#include "ui/tree_view.h"

#include <QCoreApplication>
#include <QImage>
#include <QPalette>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace res;

constexpr Style kTree = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_LINESATROOT;

const ControlTemplate kControls[] = {
    {ControlClass::TreeView, 10, "", 5, 5, 90, 60, kTree | TVS_HASLINES},
    {ControlClass::TreeView, 11, "", 100, 5, 90, 60, kTree},
};
const DialogTemplate kDialog = {
    9602, "Trees", "MS Sans Serif", 8, 0, 0, 200, 70, WS_POPUP | WS_CAPTION | DS_MODALFRAME, kControls};

class TreesDialog : public ui::Dialog {
public:
    TreesDialog() : Dialog(kDialog) {}

    ui::TreeView withLines;
    ui::TreeView without;

protected:
    void DoDataExchange(ui::DataExchange& dx) override
    {
        Dialog::DoDataExchange(dx);
        dx.Bind(10, withLines);
        dx.Bind(11, without);
    }
};

// The pixels other than the background in the root items' column, from the first root item's
// row to the last one's.
int drawnInRootColumn(ui::TreeView& view)
{
    auto* tree = qobject_cast<QTreeView*>(view.widget());
    const QRect first = tree->visualRect(tree->model()->index(0, 0));
    const QRect last = tree->visualRect(tree->model()->index(tree->model()->rowCount() - 1, 0));
    QImage image(tree->viewport()->size(), QImage::Format_RGB32);
    tree->viewport()->render(&image);
    const QColor background = tree->palette().color(QPalette::Base);
    int drawn = 0;
    for (int x = 0; x < first.left(); ++x) {
        for (int y = first.top(); y <= last.bottom(); ++y)
            drawn += image.pixelColor(x, y) != background ? 1 : 0;
    }
    return drawn;
}

TEST(TreeLines, DrawnOnlyWhenTheTemplateAsksForThem)
{
    TreesDialog dialog;
    testing_ui::runModal(dialog, [&] {
        for (ui::TreeView* tree : {&dialog.withLines, &dialog.without}) {
            for (const char* text : {"first", "second", "third"})
                ASSERT_NE(tree->InsertItem(text, ui::TVI_ROOT, ui::TVI_LAST), nullptr);
        }
        auto* view = qobject_cast<QTreeView*>(dialog.withLines.widget());
        const int rowHeight = view->visualRect(view->model()->index(0, 0)).height();
        // Three leaves at the root: a line down through the rows and one across to each item.
        EXPECT_GE(drawnInRootColumn(dialog.withLines), rowHeight);
        EXPECT_EQ(drawnInRootColumn(dialog.without), 0);
        dialog.EndDialog(ui::IDOK);
    });
}

// An item wider than the view is shown whole, and the view scrolls sideways to it, as a tree
// view made without the no-scroll style does: by insertion, by expanding its parent, and by a
// label that the program lengthens afterwards (as the index does with today's names).
TEST(TreeLines, ALongLabelScrollsSidewaysRatherThanBeingCut)
{
    TreesDialog dialog;
    testing_ui::runModal(dialog, [&] {
        auto* tree = qobject_cast<QTreeView*>(dialog.withLines.widget());
        const std::string longText = "2918 82801IB (ICH9) LPC Interface Controller, the widest label of them all";
        ui::HTREEITEM vendor = dialog.withLines.InsertItem("Intel", ui::TVI_ROOT, ui::TVI_LAST);
        ui::HTREEITEM device = dialog.withLines.InsertItem("2918", vendor, ui::TVI_LAST);
        ASSERT_NE(device, nullptr);
        const auto wholeLabelShown = [&](const QModelIndex& item, const std::string& text) {
            QCoreApplication::processEvents();
            const int needed = tree->fontMetrics().horizontalAdvance(QString::fromStdString(text));
            const QRect shown = tree->visualRect(item);
            return shown.width() >= needed && tree->horizontalScrollBar()->maximum() > 0;
        };
        ASSERT_LT(tree->viewport()->width(), tree->fontMetrics().horizontalAdvance(QString::fromStdString(longText)));
        dialog.withLines.Expand(vendor, ui::TVE_EXPAND);
        EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0); // all fits yet
        ASSERT_TRUE(dialog.withLines.SetItemText(device, longText));
        EXPECT_TRUE(wholeLabelShown(tree->model()->index(0, 0, tree->model()->index(0, 0)), longText));
        dialog.withLines.Expand(vendor, ui::TVE_COLLAPSE);
        QCoreApplication::processEvents();
        EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0); // the long label is hidden again
        ASSERT_NE(dialog.withLines.InsertItem(longText, ui::TVI_ROOT, ui::TVI_LAST), nullptr);
        EXPECT_TRUE(wholeLabelShown(tree->model()->index(1, 0), longText));
        dialog.EndDialog(ui::IDOK);
    });
}

// The column is measured by the rows in view; a long label below them widens it once a scroll
// brings it in view, and then shows whole.
TEST(TreeLines, ALongLabelOutOfViewIsShownWholeOnceScrolledTo)
{
    TreesDialog dialog;
    testing_ui::runModal(dialog, [&] {
        auto* tree = qobject_cast<QTreeView*>(dialog.withLines.widget());
        for (int i = 0; i < 200; ++i)
            ASSERT_NE(dialog.withLines.InsertItem("row " + std::to_string(i), ui::TVI_ROOT, ui::TVI_LAST), nullptr);
        const std::string longText = "the last row, whose label is far too long for the tree to show in its width";
        ASSERT_NE(dialog.withLines.InsertItem(longText, ui::TVI_ROOT, ui::TVI_LAST), nullptr);
        QCoreApplication::processEvents();
        const QModelIndex last = tree->model()->index(tree->model()->rowCount() - 1, 0);
        const int needed = tree->fontMetrics().horizontalAdvance(QString::fromStdString(longText));
        ASSERT_FALSE(tree->viewport()->rect().intersects(tree->visualRect(last)));
        tree->scrollToBottom();
        QCoreApplication::processEvents();
        EXPECT_GE(tree->visualRect(last).width(), needed);
        EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
        dialog.EndDialog(ui::IDOK);
    });
}

// Once a long label makes the view scrollable, Right on a leaf and Left on a collapsed top item
// still do nothing: they neither move nor scroll the view, as in a tree view.
TEST(TreeLines, ArrowKeysThatDoNothingDoNotScrollSideways)
{
    TreesDialog dialog;
    testing_ui::runModal(dialog, [&] {
        auto* tree = qobject_cast<QTreeView*>(dialog.withLines.widget());
        ui::HTREEITEM vendor = dialog.withLines.InsertItem("Intel", ui::TVI_ROOT, ui::TVI_LAST);
        ui::HTREEITEM leaf = dialog.withLines.InsertItem("a label far too long for the tree to show whole in its "
                                                         "width, so that the view scrolls sideways",
                                                         vendor, ui::TVI_LAST);
        ASSERT_NE(leaf, nullptr);
        dialog.withLines.Expand(vendor, ui::TVE_EXPAND);
        QCoreApplication::processEvents();
        ASSERT_GT(tree->horizontalScrollBar()->maximum(), 0);
        tree->setFocus();
        dialog.withLines.SelectItem(leaf);
        QTest::keyClick(tree, Qt::Key_Right);
        EXPECT_EQ(tree->horizontalScrollBar()->value(), 0);
        const QModelIndex top = tree->model()->index(0, 0);
        EXPECT_EQ(tree->currentIndex(), tree->model()->index(0, 0, top));
        // Left on the leaf goes to its parent; Left again collapses it; once more does nothing.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(tree, Qt::Key_Left);
        EXPECT_EQ(tree->currentIndex(), top);
        EXPECT_FALSE(tree->isExpanded(top));
        EXPECT_EQ(tree->horizontalScrollBar()->value(), 0);
        // Right still expands, and then moves to the child.
        QTest::keyClick(tree, Qt::Key_Right);
        EXPECT_TRUE(tree->isExpanded(top));
        QTest::keyClick(tree, Qt::Key_Right);
        EXPECT_EQ(tree->currentIndex(), tree->model()->index(0, 0, top));
        dialog.EndDialog(ui::IDOK);
    });
}

// With a dark desktop theme, whose dark shade (33, 33, 33) lies next to the tree's background
// (36, 36, 36), the lines and the expand boxes still stand out: 3:1 against the background.
TEST(TreeLines, StandOutFromADarkBackground)
{
    TreesDialog dialog;
    testing_ui::runModal(dialog, [&] {
        auto* tree = qobject_cast<QTreeView*>(dialog.withLines.widget());
        QPalette dark = tree->palette();
        dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
        dark.setColor(QPalette::Dark, QColor(0x21, 0x21, 0x21));
        dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
        tree->setPalette(dark);
        ui::HTREEITEM parent = dialog.withLines.InsertItem("parent", ui::TVI_ROOT, ui::TVI_LAST);
        ASSERT_NE(parent, nullptr);
        for (const char* text : {"first", "second"})
            ASSERT_NE(dialog.withLines.InsertItem(text, parent, ui::TVI_LAST), nullptr);
        ASSERT_NE(dialog.withLines.InsertItem("next", ui::TVI_ROOT, ui::TVI_LAST), nullptr);
        tree->expandAll();
        QImage image(tree->viewport()->size(), QImage::Format_RGB32);
        tree->viewport()->render(&image);
        // The strongest contrast in the branch area of the children's rows, where only lines
        // are drawn (the box and its sign stand in the parent's row).
        const QModelIndex parentItem = tree->model()->index(0, 0);
        const int branchRight = tree->visualRect(tree->model()->index(0, 0, parentItem)).left();
        const int top = tree->visualRect(tree->model()->index(0, 0, parentItem)).top();
        const int bottom = tree->visualRect(tree->model()->index(1, 0, parentItem)).bottom();
        ASSERT_GT(bottom, top);
        const ui::detail::Rgb background = 0x242424;
        double strongest = 1.0;
        for (int x = 0; x < branchRight; ++x) {
            for (int y = top; y <= bottom; ++y) {
                const ui::detail::Rgb pixel = image.pixel(x, y) & 0xFFFFFFu;
                strongest = std::max(strongest, ui::detail::ContrastRatio(pixel, background));
            }
        }
        EXPECT_GE(strongest, 3.0);
        // The box's frame too: its left edge, in the parent's row.
        const QRect parentRow = tree->visualRect(parentItem);
        double box = 1.0;
        for (int x = 0; x < parentRow.left(); ++x) {
            for (int y = parentRow.top(); y <= parentRow.bottom(); ++y) {
                const ui::detail::Rgb pixel = image.pixel(x, y) & 0xFFFFFFu;
                if (pixel != 0xEEEEEEu) // the sign
                    box = std::max(box, ui::detail::ContrastRatio(pixel, background));
            }
        }
        EXPECT_GE(box, 3.0);
        dialog.EndDialog(ui::IDOK);
    });
}

} // namespace
