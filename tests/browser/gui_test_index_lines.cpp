// SPDX-License-Identifier: GPL-2.0-or-later
// The index page's tree, made with lines, draws them: dotted lines from each item to its
// siblings and its parent, beside every row, on the real page.

#include "browser/device_page.h"
#include "browser/index_page.h"

#include "tests/browser/dialog_runner.h"
#include "tests/browser/test_device_fields_records.h"

#include "ui/property_sheet.h"

#include <QImage>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using browser_test::makeRecord;
using browser_test::runWhileUp;

// Rows among [top, bottom) with a drawn pixel in the columns [x - 1, x + 1].
int rowsWithLine(const QImage& image, const QColor& background, int x, int top, int bottom)
{
    int rows = 0;
    for (int y = top; y < bottom; ++y) {
        bool drawn = false;
        for (int dx = -1; dx <= 1; ++dx)
            drawn = drawn || image.pixelColor(x + dx, y) != background;
        rows += drawn ? 1 : 0;
    }
    return rows;
}

// Columns among [left, right) with a drawn pixel in the rows [y - 1, y + 1].
int columnsWithLine(const QImage& image, const QColor& background, int y, int left, int right)
{
    int columns = 0;
    for (int x = left; x < right; ++x) {
        bool drawn = false;
        for (int dy = -1; dy <= 1; ++dy)
            drawn = drawn || image.pixelColor(x, y + dy) != background;
        columns += drawn ? 1 : 0;
    }
    return columns;
}

TEST(IndexLines, TheTreeDrawsLinesToSiblingsAndParents)
{
    CIndex index;
    ui::PropertySheet sheet("Slotweave");
    sheet.AddPage(&index);
    // Two vendors: Intel with two devices, then Compaq.
    for (const auto& record : {makeRecord(0x8086, 0x1229), makeRecord(0x8086, 0x7000), makeRecord(0x0E11, 0x0001)}) {
        auto* page = new PCIData("page");
        page->m_record = record;
        sheet.AddPage(page);
    }
    runWhileUp(sheet, [&] {
        auto* tree = qobject_cast<QTreeView*>(index.GetDlgItem(1040)->widget());
        ASSERT_NE(tree, nullptr);
        const QAbstractItemModel& rows = *tree->model();
        ASSERT_EQ(rows.rowCount(), 2);
        const QModelIndex intel = rows.index(0, 0);
        tree->setExpanded(intel, true);
        const QModelIndex idLine = rows.index(0, 0, intel); // a leaf: no button of its own
        ASSERT_EQ(rows.rowCount(idLine), 0);

        QWidget* viewport = tree->viewport();
        QImage image(viewport->size(), QImage::Format_RGB32);
        viewport->render(&image);
        const QColor background = tree->palette().color(QPalette::Base);
        const int indent = tree->indentation();

        const QRect leaf = tree->visualRect(idLine);
        const QRect compaq = tree->visualRect(rows.index(1, 0));
        ASSERT_TRUE(leaf.isValid() && compaq.isValid());
        const int rowHeight = leaf.height();
        // Intel's line runs down its children's rows to Compaq, in the top level's column.
        const int topColumn = leaf.left() - indent - indent / 2;
        EXPECT_GE(rowsWithLine(image, background, topColumn, leaf.top(), leaf.bottom() + 1), rowHeight / 3);
        // The leaf's own column: down from its parent, and across to its text.
        const int ownColumn = leaf.left() - indent / 2;
        EXPECT_GE(rowsWithLine(image, background, ownColumn, leaf.top(), leaf.center().y()), rowHeight / 6);
        EXPECT_GE(columnsWithLine(image, background, leaf.center().y(), ownColumn + 2, leaf.left()), indent / 6);
        // Between the two vendors' rows, away from their buttons, the top level's line.
        const int lastIntelRow = tree->visualRect(rows.index(rows.rowCount(intel) - 1, 0, intel)).top();
        EXPECT_GE(rowsWithLine(image, background, topColumn, lastIntelRow, compaq.top()), rowHeight / 3);
    });
    ReleaseUnshownDevicePages(sheet);
}

// A search that hides the vendors after Intel leaves Intel the last vendor shown: its line ends
// at it, and no line runs on down through the rows of its children to the hidden ones.
TEST(IndexLines, NoLineRunsOnToSiblingsTheSearchHid)
{
    CIndex index;
    ui::PropertySheet sheet("Slotweave");
    sheet.AddPage(&index);
    for (const auto& record : {makeRecord(0x8086, 0x1229), makeRecord(0x0E11, 0x0001)}) {
        auto* page = new PCIData("page");
        page->m_record = record;
        sheet.AddPage(page);
    }
    runWhileUp(sheet, [&] {
        auto* tree = qobject_cast<QTreeView*>(index.GetDlgItem(1040)->widget());
        ASSERT_NE(tree, nullptr);
        const QAbstractItemModel& rows = *tree->model();
        tree->setExpanded(rows.index(0, 0), true);
        index.GetDlgItem(1046)->SetWindowText("8086");
        // Compaq is out of view: Intel is the only row left at the top.
        ASSERT_EQ(rows.rowCount(), 1);
        const QModelIndex intel = rows.index(0, 0);
        QWidget* viewport = tree->viewport();
        QImage image(viewport->size(), QImage::Format_RGB32);
        viewport->render(&image);
        const QColor background = tree->palette().color(QPalette::Base);
        const int indent = tree->indentation();
        const QRect leaf = tree->visualRect(rows.index(0, 0, intel));
        ASSERT_TRUE(leaf.isValid());
        const int topColumn = leaf.left() - indent - indent / 2;
        EXPECT_EQ(rowsWithLine(image, background, topColumn, leaf.top(), leaf.bottom() + 1), 0);
    });
    ReleaseUnshownDevicePages(sheet);
}

} // namespace
