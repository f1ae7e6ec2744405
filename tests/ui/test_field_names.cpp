// SPDX-License-Identifier: GPL-2.0-or-later
// Which label names which field for assistive technology.

#include "ui/label_association.h"

#include "res/dialog_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using res::ControlClass;
using namespace res;

constexpr Style kEdit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY;
constexpr Style kLeft = WS_CHILD | WS_VISIBLE | SS_LEFT;
constexpr Style kRight = WS_CHILD | WS_VISIBLE | SS_RIGHT;

// One register line laid out as the device page lays its lines out: two-part labels on both
// sides of four narrow fields, a single label on the far side of a wide field, a label too far
// from anything, and a field framed by a group box.
const ControlTemplate kControls[] = {
    {ControlClass::Static, -1, "ProgIf | RevID", 157, 42, 42, 8, kLeft},
    {ControlClass::Edit, 1005, "", 134, 40, 20, 12, kEdit},
    {ControlClass::Edit, 1006, "", 114, 40, 20, 12, kEdit},
    {ControlClass::Edit, 1007, "", 93, 40, 20, 12, kEdit},
    {ControlClass::Edit, 1008, "", 73, 40, 20, 12, kEdit},
    {ControlClass::Static, -1, "BaseClass | SubClass", 2, 42, 68, 8, kRight},
    {ControlClass::Edit, 1013, "", 73, 66, 81, 12, kEdit},
    {ControlClass::Static, -1, "Base Address &0", 157, 68, 49, 8, kLeft},
    {ControlClass::Static, -1, "Far away", 2, 80, 30, 8, kLeft},
    {ControlClass::Edit, 1019, "", 73, 79, 81, 12, kEdit},
    {ControlClass::Button, -1, "&Driver", 0, 100, 187, 42, WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
    {ControlClass::Edit, 1044, "", 2, 110, 182, 14, kEdit},
    {ControlClass::Button, 1045, "&Change", 81, 126, 50, 14, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
};
const DialogTemplate kDialog = {9002, "", "MS Sans Serif", 8, 0, 0, 232, 150, WS_CHILD, kControls};

TEST(FieldNames, EachFieldIsNamedAfterTheLabelBesideItOrItsGroup)
{
    const std::vector<std::string> names = ui::fieldNames(kDialog);
    const std::vector<std::string> expected{
        "", "RevID", "ProgIf", "SubClass", "BaseClass", "", "Base Address 0", "", "", "", "", "Driver", "",
    };
    EXPECT_EQ(names, expected);
}

TEST(FieldNames, TheStartupDialogsPathIsNamedAfterItsGroup)
{
    const res::DialogTemplate* startup = res::FindDialogTemplate(130);
    ASSERT_NE(startup, nullptr);
    const std::vector<std::string> names = ui::fieldNames(*startup);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(startup->controls[i].id);
        EXPECT_EQ(names[i], startup->controls[i].id == 1044 ? "Driver" : "");
    }
}

TEST(FieldNames, MnemonicMarksAreDropped)
{
    EXPECT_EQ(ui::withoutMnemonics("&Hex"), "Hex");
    EXPECT_EQ(ui::withoutMnemonics("E&xit"), "Exit");
    EXPECT_EQ(ui::withoutMnemonics("Save && Quit"), "Save & Quit");
    EXPECT_EQ(ui::withoutMnemonics("Trailing&"), "Trailing");
}

} // namespace
