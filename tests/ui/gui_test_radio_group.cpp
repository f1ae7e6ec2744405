// SPDX-License-Identifier: GPL-2.0-or-later
// A template's radio group on real widgets: Tab and Shift+Tab enter the group at its checked
// button, and leave it for the controls around it.

#include "modal_runner.h"

#include "ui/button.h"
#include "ui/dialog.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace res;

constexpr Style kChild = WS_CHILD | WS_VISIBLE;
constexpr int kBefore = 20;
constexpr int kFirst = 31;
constexpr int kSecond = 32;
constexpr int kThird = 33;
constexpr int kAfter = 21;

// The group's Tab stop is on its first button, as a template marks a group.
const ControlTemplate kControls[] = {
    {ControlClass::Edit, kBefore, "", 5, 5, 80, 12, kChild | WS_BORDER | WS_TABSTOP},
    {ControlClass::Button, kFirst, "&One", 5, 20, 60, 10, kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {ControlClass::Button, kSecond, "&Two", 5, 32, 60, 10, kChild | BS_AUTORADIOBUTTON},
    {ControlClass::Button, kThird, "T&hree", 5, 44, 60, 10, kChild | BS_AUTORADIOBUTTON},
    {ControlClass::Edit, kAfter, "", 5, 58, 80, 12, kChild | WS_BORDER | WS_GROUP | WS_TABSTOP},
};
const DialogTemplate kDialog = {
    9021, "Radio", "MS Sans Serif", 8, 0, 0, 100, 80, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, kControls};

QWidget* control(ui::Dialog& dialog, int id)
{
    return dialog.GetDlgItem(id)->widget();
}

QWidget* afterKey(QWidget* from, Qt::Key key)
{
    from->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(from, key);
    return QApplication::focusWidget();
}

TEST(RadioGroup, TabAndShiftTabEnterTheGroupAtItsCheckedButton)
{
    struct Case {
        const char* what;
        std::function<void(ui::Dialog&)> arrange;
        int entered;
    };
    const Case cases[] = {
        {"none checked: where the template puts the stop", [](ui::Dialog&) {}, kFirst},
        {"checked by the program", [](ui::Dialog& d) { d.CheckRadioButton(kFirst, kThird, kSecond); }, kSecond},
        {"checked by a click", [](ui::Dialog& d) { QTest::mouseClick(control(d, kThird), Qt::LeftButton); }, kThird},
        {"checked with an arrow key",
         [](ui::Dialog& d) {
             d.CheckRadioButton(kFirst, kThird, kFirst);
             control(d, kFirst)->setFocus(Qt::OtherFocusReason);
             QTest::keyClick(control(d, kFirst), Qt::Key_Down);
         },
         kSecond},
        {"checked again after another",
         [](ui::Dialog& d) {
             d.CheckRadioButton(kFirst, kThird, kThird);
             d.CheckRadioButton(kFirst, kThird, kFirst);
         },
         kFirst},
        {"the checked one disabled",
         [](ui::Dialog& d) {
             d.CheckRadioButton(kFirst, kThird, kThird);
             d.GetDlgItem(kThird)->EnableWindow(ui::FALSE);
         },
         kFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Dialog dialog(kDialog);
        testing_ui::runModal(dialog, [&] {
            QApplication::setActiveWindow(dialog.widget());
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.widget()));
            c.arrange(dialog);
            QWidget* entered = control(dialog, c.entered);
            EXPECT_EQ(afterKey(control(dialog, kBefore), Qt::Key_Tab), entered);
            EXPECT_EQ(afterKey(control(dialog, kAfter), Qt::Key_Backtab), entered);
            // The group holds one stop: Tab leaves it for the next control, Shift+Tab for the one before.
            EXPECT_EQ(afterKey(entered, Qt::Key_Tab), control(dialog, kAfter));
            EXPECT_EQ(afterKey(entered, Qt::Key_Backtab), control(dialog, kBefore));
            dialog.EndDialog(ui::IDOK);
        });
    }
}

} // namespace
