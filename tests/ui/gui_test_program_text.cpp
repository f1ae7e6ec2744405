// SPDX-License-Identifier: GPL-2.0-or-later
// The program's 8-bit texts on real widgets: a code page 437 text shows its own characters and
// reads back byte for byte while it is shown; a UTF-8 text, and what the user types, reads back
// as UTF-8.

#include "modal_runner.h"

#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/tree_view.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace res;

constexpr Style kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

const ControlTemplate kControls[] = {
    {ControlClass::Edit, 10, "", 5, 5, 150, 12, kChild | WS_BORDER | ES_AUTOHSCROLL},
    {ControlClass::TreeView, 11, "", 5, 20, 150, 60, kChild | WS_BORDER | TVS_HASLINES},
    {ControlClass::ComboBox, 12, "", 5, 85, 150, 40, kChild | CBS_DROPDOWN | WS_VSCROLL},
};
const DialogTemplate kDialog = {
    9601, "Texts", "MS Sans Serif", 8, 0, 0, 160, 130, WS_POPUP | WS_CAPTION | DS_MODALFRAME, kControls};

class TextDialog : public ui::Dialog {
public:
    TextDialog() : Dialog(kDialog) {}

    ui::Edit edit;
    ui::TreeView tree;
    ui::ComboBox combo;

protected:
    void DoDataExchange(ui::DataExchange& dx) override
    {
        Dialog::DoDataExchange(dx);
        dx.Bind(10, edit);
        dx.Bind(11, tree);
        dx.Bind(12, combo);
    }
};

const std::string kCodePage437 = "c't Magazin f\x81r Computertechnik";
const QString kShown = QString::fromUtf8("c't Magazin f\xC3\xBCr Computertechnik");
const std::string kUtf8 = "/home/j\xC3\xBCrgen/CFGSNAP.sys";

TEST(ProgramTextOnWidgets, ATextReadsBackAsTheProgramSetItUntilTheUserChangesIt)
{
    TextDialog dialog;
    testing_ui::runModal(dialog, [&] {
        ui::Edit& edit = dialog.edit;
        auto* field = qobject_cast<QLineEdit*>(edit.widget());
        ASSERT_NE(field, nullptr);
        edit.SetWindowText(kCodePage437);
        EXPECT_EQ(field->text(), kShown);
        EXPECT_EQ(edit.GetWindowText(), kCodePage437);
        edit.SetWindowText(kUtf8);
        EXPECT_EQ(edit.GetWindowText(), kUtf8);

        edit.SetWindowText(kCodePage437);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, "!");
        EXPECT_EQ(edit.GetWindowText(), kShown.toStdString() + "!") << "typed text reads as UTF-8";

        ui::TreeView& tree = dialog.tree;
        const ui::HTREEITEM item = tree.InsertItem(kCodePage437, ui::TVI_ROOT, ui::TVI_LAST);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(qobject_cast<QTreeView*>(tree.widget())->model()->index(0, 0).data().toString(), kShown);
        EXPECT_EQ(tree.GetItemText(item), kCodePage437);
        ASSERT_EQ(tree.SetItemText(item, kUtf8), ui::TRUE);
        EXPECT_EQ(tree.GetItemText(item), kUtf8);
        ASSERT_EQ(tree.SetItemText(item, kCodePage437), ui::TRUE);
        EXPECT_EQ(tree.GetItemText(item), kCodePage437);

        ui::ComboBox& combo = dialog.combo;
        EXPECT_EQ(combo.AddString(kUtf8), 0);
        EXPECT_EQ(combo.AddString(kCodePage437), 1);
        EXPECT_EQ(qobject_cast<QComboBox*>(combo.widget())->itemText(1), kShown);
        EXPECT_EQ(combo.GetLBText(0), kUtf8);
        EXPECT_EQ(combo.GetLBText(1), kCodePage437);
        dialog.EndDialog(ui::IDOK);
    });
}

} // namespace
