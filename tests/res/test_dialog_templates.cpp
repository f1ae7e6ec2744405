// SPDX-License-Identifier: GPL-2.0-or-later
// The dialog templates as data: found by id, every control inside its dialog, ids that the
// program addresses unique, and the startup dialog's step boxes as the run relies on them.

#include "res/dialog_template.h"
#include "res/templates.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using res::ControlClass;

TEST(DialogTemplates, EachIsFoundByItsIdAndNothingElseIs)
{
    for (const res::DialogTemplate* dialog : res::AllDialogTemplates())
        EXPECT_EQ(res::FindDialogTemplate(dialog->id), dialog);
    EXPECT_NE(res::FindDialogTemplate(130), nullptr);
    EXPECT_EQ(res::FindDialogTemplate(0), nullptr);
    EXPECT_EQ(res::FindDialogTemplate(4711), nullptr);
}

TEST(DialogTemplates, ControlsLieInsideTheirDialogAndAddressedIdsAreUnique)
{
    for (const res::DialogTemplate* dialog : res::AllDialogTemplates()) {
        SCOPED_TRACE(dialog->id);
        std::set<int> ids;
        for (const res::ControlTemplate& control : dialog->controls) {
            SCOPED_TRACE(control.id);
            EXPECT_GE(control.x, 0);
            EXPECT_GE(control.y, 0);
            EXPECT_LE(control.x + control.cx, dialog->cx);
            // A combo box's height includes its dropped list, which may reach beyond the dialog.
            if (control.kind != ControlClass::ComboBox) {
                EXPECT_LE(control.y + control.cy, dialog->cy);
            }
            EXPECT_TRUE((control.style & res::WS_CHILD) != 0);
            if (control.id != res::kStaticId) {
                EXPECT_TRUE(ids.insert(control.id).second);
            }
            EXPECT_NE(control.text, nullptr);
        }
    }
}

TEST(StartupTemplate, StepBoxesArePlainCheckBoxesTenUnitsApartInStepOrder)
{
    const res::DialogTemplate* startup = res::FindDialogTemplate(130);
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(startup->controls.size(), 15u);
    const std::vector<int> steps{1033, 1034, 1035, 1040, 1036, 1037, 1038};
    int expectedY = 1;
    for (const int step : steps) {
        SCOPED_TRACE(step);
        const res::ControlTemplate* box = nullptr;
        for (const res::ControlTemplate& control : startup->controls)
            if (control.id == step)
                box = &control;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->kind, ControlClass::Button);
        EXPECT_EQ(box->style & res::BS_TYPEMASK, res::BS_CHECKBOX);
        EXPECT_EQ(box->x, 9);
        EXPECT_EQ(box->y, expectedY);
        expectedY += 10;
    }
    // A pop-up with caption, system menu and modal frame, but no minimize or maximize box.
    const res::Style style = startup->style;
    EXPECT_EQ(style & (res::WS_POPUP | res::WS_CAPTION | res::WS_SYSMENU | res::DS_MODALFRAME),
              res::WS_POPUP | res::WS_CAPTION | res::WS_SYSMENU | res::DS_MODALFRAME);
    EXPECT_EQ(style & (res::WS_MINIMIZEBOX | res::WS_MAXIMIZEBOX), 0u);
}

} // namespace
