// SPDX-License-Identifier: GPL-2.0-or-later
// The combo box on a real widget: items in order with their data, the selection, the drop-down
// notification reflected to the control's own handler, and the confirmed choice.

#include "modal_runner.h"

#include "ui/combo_box.h"
#include "ui/dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

using res::ControlClass;
using namespace res;

constexpr Style kCombo = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN;

const ControlTemplate kControls[] = {
    {ControlClass::ComboBox, 1027, "", 10, 20, 60, 30, kCombo},
    {ControlClass::ComboBox, 1028, "", 80, 20, 60, 30, kCombo | CBS_SORT},
    {ControlClass::ComboBox, 1029, "", 10, 60, 60, 30, kCombo},
    {ControlClass::Button, 1, "OK", 110, 80, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
const DialogTemplate kDialog = {
    9003, "Combo", "MS Sans Serif", 8, 0, 0, 160, 100, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, kControls};

// Takes its own drop-down notification and makes room for every item before the list drops.
class SizingCombo : public ui::ComboBox {
public:
    SizingCombo() { MapReflected(ui::CBN_DROPDOWN, &SizingCombo::OnDropdown); }
    int drops = 0;

private:
    void OnDropdown()
    {
        ++drops;
        const int rows = std::max(GetCount(), 2) + 2;
        const ui::Rect r = GetWindowRect();
        SetWindowPos(nullptr, 0, 0, r.Width(), rows * GetItemHeight(0), ui::SWP_NOMOVE | ui::SWP_NOZORDER);
    }
};

class ComboDialog : public ui::Dialog {
public:
    ComboDialog() : Dialog(kDialog)
    {
        for (const int id : {1027, 1029}) {
            MapCommand(id, ui::CBN_DROPDOWN, &ComboDialog::OnDropdown);
            MapCommand(id, ui::CBN_SELENDOK, &ComboDialog::OnSelEndOk);
            MapCommand(id, ui::CBN_EDITCHANGE, &ComboDialog::OnEditChange);
        }
    }

    SizingCombo sizing;  // 1027
    ui::ComboBox sorted; // 1028
    ui::ComboBox plain;  // 1029
    int parentDrops = 0;
    int choices = 0;
    int edits = 0;

protected:
    void DoDataExchange(ui::DataExchange& dx) override
    {
        Dialog::DoDataExchange(dx);
        dx.Bind(1027, sizing);
        dx.Bind(1028, sorted);
        dx.Bind(1029, plain);
    }

private:
    void OnDropdown() { ++parentDrops; }
    void OnSelEndOk() { ++choices; }
    void OnEditChange() { ++edits; }
};

TEST(ComboBox, KeepsItemsInOrderWithTheirDataAndSelectsOnlyWhenTold)
{
    ComboDialog dialog;
    testing_ui::runModal(dialog, [&] {
        const char* texts[] = {"Hex Bytes", "Hex Words", "Hex DWords"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(dialog.plain.AddString(texts[i]), i);
            EXPECT_EQ(dialog.plain.SetItemData(i, 100u + i), 0);
        }
        EXPECT_EQ(dialog.plain.GetCount(), 3);
        EXPECT_EQ(dialog.plain.GetCurSel(), ui::CB_ERR);
        EXPECT_EQ(dialog.plain.GetWindowText(), "");
        EXPECT_EQ(dialog.plain.SetCurSel(2), 2);
        EXPECT_EQ(dialog.plain.GetCurSel(), 2);
        EXPECT_EQ(dialog.plain.GetWindowText(), "Hex DWords");
        EXPECT_EQ(dialog.plain.GetItemData(dialog.plain.GetCurSel()), 102u);
        EXPECT_EQ(dialog.plain.GetLBText(1), "Hex Words");
        EXPECT_EQ(dialog.plain.SetCurSel(7), ui::CB_ERR);
        EXPECT_EQ(dialog.plain.GetCurSel(), ui::CB_ERR);
        EXPECT_EQ(dialog.plain.GetItemData(7), static_cast<ui::DWORD_PTR>(ui::CB_ERR));
        EXPECT_EQ(dialog.plain.SetItemData(7, 1), ui::CB_ERR);
        EXPECT_EQ(dialog.choices, 0); // the program's selection is no user choice

        EXPECT_EQ(dialog.sorted.AddString("beta"), 0);
        EXPECT_EQ(dialog.sorted.AddString("Alpha"), 0);
        EXPECT_EQ(dialog.sorted.AddString("gamma"), 2);
        EXPECT_EQ(dialog.sorted.GetLBText(1), "beta");
        dialog.EndDialog(ui::IDOK);
    });
}

TEST(ComboBox, DropDownReachesTheControlsOwnHandlerEachTimeOrElseTheParent)
{
    struct Case {
        int items;
        int rows; // item heights the reflecting control makes itself
    };
    const Case cases[] = {{0, 4}, {1, 4}, {8, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        ComboDialog dialog;
        testing_ui::runModal(dialog, [&] {
            for (int i = 0; i < c.items; ++i)
                dialog.sizing.AddString("item");
            const ui::Rect before = dialog.sizing.GetDroppedControlRect();
            dialog.sizing.ShowDropDown();
            // (Qt drops no list for a combo box without items.)
            EXPECT_EQ(dialog.sizing.GetDroppedState(), c.items > 0 ? ui::TRUE : ui::FALSE);
            dialog.sizing.ShowDropDown(ui::FALSE);
            dialog.sizing.ShowDropDown();
            dialog.sizing.ShowDropDown(ui::FALSE);
            EXPECT_EQ(dialog.sizing.drops, 2);
            EXPECT_EQ(dialog.parentDrops, 0);
            const ui::Rect after = dialog.sizing.GetDroppedControlRect();
            EXPECT_EQ(after.left, before.left);
            EXPECT_EQ(after.top, before.top);
            EXPECT_EQ(after.Width(), before.Width());
            EXPECT_EQ(after.Height(), c.rows * dialog.sizing.GetItemHeight(0));

            dialog.plain.ShowDropDown();
            dialog.plain.ShowDropDown(ui::FALSE);
            EXPECT_EQ(dialog.parentDrops, 1);
            dialog.EndDialog(ui::IDOK);
        });
    }
}

TEST(ComboBox, TheDroppedListShowsItsItemsAtTheReportedItemHeight)
{
    ComboDialog dialog;
    testing_ui::runModal(dialog, [&] {
        for (int i = 0; i < 8; ++i)
            dialog.sizing.AddString("format");
        dialog.sizing.ShowDropDown();
        auto* combo = qobject_cast<QComboBox*>(dialog.sizing.widget());
        QAbstractItemView* view = combo->view();
        EXPECT_EQ(view->visualRect(view->model()->index(0, 0)).height(), dialog.sizing.GetItemHeight(0));
        // Room for all eight: the last item lies inside the visible list.
        EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(view->model()->index(7, 0))));
        dialog.sizing.ShowDropDown(ui::FALSE);
        dialog.EndDialog(ui::IDOK);
    });
}

TEST(ComboBox, OnlyAConfirmedChoiceNotifiesTheParentNotTyping)
{
    ComboDialog dialog;
    const int result = testing_ui::runModal(dialog, [&] {
        for (const char* text : {"Hex Bytes", "Hex Words", "Hex DWords"})
            dialog.plain.AddString(text);
        dialog.plain.SetCurSel(0);
        auto* combo = qobject_cast<QComboBox*>(dialog.plain.widget());
        QLineEdit* field = combo->lineEdit();
        ASSERT_NE(field, nullptr);

        // Typing an item's text changes nothing but the field.
        QApplication::setActiveWindow(dialog.widget());
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "Hex Words");
        EXPECT_EQ(dialog.choices, 0);
        EXPECT_EQ(dialog.edits, 9);
        EXPECT_EQ(dialog.plain.GetCurSel(), 0);
        EXPECT_EQ(dialog.plain.GetCount(), 3);
        // Nor does leaving the field with the item's text in it.
        dialog.sizing.SetFocus();
        EXPECT_FALSE(field->hasFocus());
        EXPECT_EQ(dialog.choices, 0);
        EXPECT_EQ(dialog.plain.GetCurSel(), 0);
        EXPECT_EQ(dialog.plain.GetWindowText(), "Hex Words");
        field->setFocus();

        // A choice in the dropped list, made with the keyboard.
        dialog.plain.ShowDropDown();
        QAbstractItemView* view = combo->view();
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(dialog.choices, 0); // moving through the list is no choice yet
        QTest::keyClick(view, Qt::Key_Return);
        EXPECT_EQ(dialog.choices, 1);
        EXPECT_EQ(dialog.plain.GetCurSel(), 2);
        EXPECT_EQ(dialog.plain.GetDroppedState(), ui::FALSE);

        // Enter in the field goes to the dialog's default button and chooses nothing.
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.choices, 1);
    EXPECT_EQ(result, ui::IDOK);
}

// Alt with a letter is a mnemonic: when no control takes it, the field types nothing.
TEST(ComboBox, AnAltLetterTypesNothingIntoTheField)
{
    ComboDialog dialog;
    testing_ui::runModal(dialog, [&] {
        dialog.plain.AddString("Hex Bytes");
        dialog.plain.SetCurSel(0);
        QLineEdit* field = qobject_cast<QComboBox*>(dialog.plain.widget())->lineEdit();
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->setCursorPosition(0);
        QTest::keyClick(field, Qt::Key_X, Qt::AltModifier);
        EXPECT_EQ(dialog.plain.GetWindowText(), "Hex Bytes");
        EXPECT_EQ(dialog.edits, 0);
        QTest::keyClick(field, Qt::Key_X);
        EXPECT_EQ(dialog.plain.GetWindowText(), "xHex Bytes");
        EXPECT_EQ(dialog.edits, 1);
        dialog.EndDialog(ui::IDOK);
    });
}

} // namespace
