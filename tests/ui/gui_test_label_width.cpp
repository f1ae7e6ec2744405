// SPDX-License-Identifier: GPL-2.0-or-later
// Labels laid out for a narrower font than the desktop's show their whole text: they grow away
// from the side they are aligned to.

#include "tests/ui/modal_runner.h"
#include "ui/dialog.h"

#include "res/dialog_template.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

using res::ControlClass;

// Room for about two characters each, at the same places.
const res::ControlTemplate kLabels[] = {
    {ControlClass::Static, 10, "Latency | CacheLine", 100, 10, 8, 8, res::WS_CHILD | res::WS_VISIBLE | res::SS_LEFT},
    {ControlClass::Static, 11, "Function", 100, 30, 8, 8, res::WS_CHILD | res::WS_VISIBLE | res::SS_RIGHT},
    {ControlClass::Static, 12, "ok", 100, 50, 60, 8, res::WS_CHILD | res::WS_VISIBLE | res::SS_LEFT},
    // At the dialog's right edge: it may grow only up to that edge.
    {ControlClass::Static, 13, "Latency | CacheLine", 190, 70, 8, 8, res::WS_CHILD | res::WS_VISIBLE | res::SS_LEFT},
};

const res::DialogTemplate kDialog{
    9001, "Labels", "MS Sans Serif", 8, 0, 0, 200, 80, res::WS_POPUP | res::WS_CAPTION | res::DS_MODALFRAME, kLabels};

TEST(LabelWidth, OneLineLabelsGrowToTheirTextAwayFromTheirAlignment)
{
    ui::Dialog dialog(kDialog);
    testing_ui::runModal(dialog, [&] {
        auto* left = qobject_cast<QLabel*>(dialog.GetDlgItem(10)->widget());
        auto* right = qobject_cast<QLabel*>(dialog.GetDlgItem(11)->widget());
        auto* fits = qobject_cast<QLabel*>(dialog.GetDlgItem(12)->widget());
        ASSERT_TRUE(left && right && fits);
        const ui::BaseUnits base = dialog.baseUnits();
        const int templateX = ui::horizontalPixels(100, base);
        const int templateRight = templateX + ui::horizontalPixels(8, base);

        EXPECT_GE(left->width(), left->fontMetrics().horizontalAdvance(left->text()));
        EXPECT_EQ(left->x(), templateX) << "a left-aligned label keeps its left edge";

        EXPECT_GE(right->width(), right->fontMetrics().horizontalAdvance(right->text()));
        EXPECT_EQ(right->geometry().right() + 1, templateRight) << "a right-aligned label keeps its right edge";

        EXPECT_EQ(fits->width(), ui::horizontalPixels(60, base)) << "a label with room keeps its size";

        auto* atEdge = qobject_cast<QLabel*>(dialog.GetDlgItem(13)->widget());
        ASSERT_NE(atEdge, nullptr);
        EXPECT_EQ(atEdge->x(), ui::horizontalPixels(190, base));
        EXPECT_GT(atEdge->width(), ui::horizontalPixels(8, base));
        EXPECT_EQ(atEdge->geometry().right() + 1, dialog.widget()->width()) << "it grows up to the edge, not past";
        dialog.EndDialog(ui::IDOK);
    });
}

} // namespace
