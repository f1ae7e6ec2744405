// SPDX-License-Identifier: GPL-2.0-or-later
// Control classes on real widgets: check boxes that only the program ticks, edits that report
// every change at once, the progress bar's range and step.

#include "modal_runner.h"

#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/progress_bar.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using res::ControlClass;
using namespace res;

constexpr Style kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

const ControlTemplate kControls[] = {
    {ControlClass::Button, 10, "Plain", 5, 5, 60, 10, kChild | BS_CHECKBOX},
    {ControlClass::Button, 11, "Automatic", 5, 20, 60, 10, kChild | BS_AUTOCHECKBOX},
    {ControlClass::Edit, 20, "", 5, 35, 100, 12, kChild | WS_BORDER | ES_AUTOHSCROLL},
    {ControlClass::Edit, 21, "", 5, 50, 100, 40, kChild | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL},
    {ControlClass::ProgressBar, 30, "", 5, 95, 100, 9, kChild | WS_BORDER},
    {ControlClass::Button, 1, "OK", 110, 5, 40, 14, kChild | BS_DEFPUSHBUTTON},
};
const DialogTemplate kDialog = {
    9001,     "Controls", "MS Sans Serif", 8, 0, 0, 160, 110, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    kControls};

class ControlsDialog : public ui::Dialog {
public:
    ControlsDialog() : Dialog(kDialog)
    {
        MapCommand(10, ui::BN_CLICKED, &ControlsDialog::OnPlainClicked);
        MapCommand(11, ui::BN_CLICKED, &ControlsDialog::OnAutomaticClicked);
        MapCommand(20, ui::EN_CHANGE, &ControlsDialog::OnLineChanged);
        MapCommand(21, ui::EN_CHANGE, &ControlsDialog::OnLinesChanged);
    }

    ui::CheckBox plain;
    ui::CheckBox automatic;
    ui::Edit line;
    ui::Edit lines;
    ui::ProgressBar progress;
    std::vector<std::string> events;

protected:
    void DoDataExchange(ui::DataExchange& dx) override
    {
        Dialog::DoDataExchange(dx);
        dx.Bind(10, plain);
        dx.Bind(11, automatic);
        dx.Bind(20, line);
        dx.Bind(21, lines);
        dx.Bind(30, progress);
    }

private:
    void OnPlainClicked() { events.push_back("plain " + std::to_string(plain.GetCheck())); }
    void OnAutomaticClicked() { events.push_back("automatic " + std::to_string(automatic.GetCheck())); }
    // The handler sees the new text already in place.
    void OnLineChanged() { events.push_back("line " + line.GetWindowText()); }
    void OnLinesChanged() { events.push_back("lines " + lines.GetWindowText()); }
};

TEST(CheckBox, OnlyAnAutomaticBoxChangesOnAClickButBothReportIt)
{
    ControlsDialog dialog;
    testing_ui::runModal(dialog, [&] {
        QTest::mouseClick(dialog.plain.widget(), Qt::LeftButton);
        QTest::mouseClick(dialog.automatic.widget(), Qt::LeftButton);
        EXPECT_EQ(dialog.plain.GetCheck(), ui::BST_UNCHECKED);
        EXPECT_EQ(dialog.automatic.GetCheck(), ui::BST_CHECKED);

        // The program's tick stays whatever the user clicks.
        dialog.plain.SetCheck(ui::BST_CHECKED);
        QTest::mouseClick(dialog.plain.widget(), Qt::LeftButton);
        QTest::keyClick(dialog.plain.widget(), Qt::Key_Space);
        EXPECT_EQ(dialog.plain.GetCheck(), ui::BST_CHECKED);
        const std::vector<std::string> expected{"plain 0", "automatic 1", "plain 1", "plain 1"};
        EXPECT_EQ(dialog.events, expected);
        dialog.EndDialog(ui::IDOK);
    });
}

TEST(Edit, ReportsEveryChangeAtOnceTheProgramsIncluded)
{
    ControlsDialog dialog;
    testing_ui::runModal(dialog, [&] {
        dialog.line.SetWindowText("CFGSNAP.sys");
        dialog.line.SetWindowText("CFGSNAP.sys"); // the same text again still counts
        dialog.line.SetFocus();
        QTest::keyClick(dialog.line.widget(), Qt::Key_X);
        dialog.lines.SetWindowText("first\r\nsecond");
        // A text the program sets leaves the cursor before its first character.
        const std::vector<std::string> expected{"line CFGSNAP.sys", "line CFGSNAP.sys", "line xCFGSNAP.sys",
                                                "lines first\r\nsecond"};
        EXPECT_EQ(dialog.events, expected);
        dialog.EndDialog(ui::IDOK);
    });
}

// Alt with a letter is a mnemonic in a dialog. When no enabled control answers to it (Change
// is disabled while a typed path is refused), an edit with the focus still types nothing; the
// letter alone, or with AltGr's Ctrl+Alt, does.
TEST(Edit, AnAltLetterTypesNothingWhereTheLetterAloneDoes)
{
    ControlsDialog dialog;
    testing_ui::runModal(dialog, [&] {
        for (ui::Edit* edit : {&dialog.line, &dialog.lines}) {
            edit->SetWindowText("ab");
            edit->SetFocus();
            dialog.events.clear();
            QTest::keyClick(edit->widget(), Qt::Key_C, Qt::AltModifier);
            QTest::keyClick(edit->widget(), Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier);
            EXPECT_EQ(edit->GetWindowText(), "ab");
            EXPECT_TRUE(dialog.events.empty());
            QTest::keyClick(edit->widget(), Qt::Key_C);
            QTest::keyClick(edit->widget(), Qt::Key_E, Qt::AltModifier | Qt::ControlModifier);
            EXPECT_EQ(edit->GetWindowText(), "ceab");
        }
        dialog.EndDialog(ui::IDOK);
    });
}

TEST(Edit, MultiLineShowsCrLfSeparatedTextAsLines)
{
    ControlsDialog dialog;
    testing_ui::runModal(dialog, [&] {
        dialog.lines.SetWindowText("Error starting PCI enumerator\r\nThe file is missing. \r\nCFGSNAP.sys");
        auto* edit = qobject_cast<QPlainTextEdit*>(dialog.lines.widget());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->document()->blockCount(), 3);
        EXPECT_EQ(edit->document()->findBlockByNumber(1).text(), QStringLiteral("The file is missing. "));
        EXPECT_TRUE(dialog.lines.IsMultiLine());
        EXPECT_FALSE(dialog.line.IsMultiLine());
        dialog.EndDialog(ui::IDOK);
    });
}

TEST(ProgressBar, StepsByTenUntilToldOtherwiseAndStartsOverPastTheEnd)
{
    struct Case {
        int lower, upper, step, steps, position;
    };
    // step 0 keeps the step of 10.
    const Case cases[] = {
        {0, 3, 0, 1, 1}, // the scan's fixed range: 10 wraps round to 1
        {0, 3, 1, 2, 2}, {0, 3, 1, 3, 3}, {0, 3, 1, 4, 1}, {5, 10, 2, 2, 9},
    };
    ControlsDialog dialog;
    testing_ui::runModal(dialog, [&] {
        // A new bar: 0 of 0..100, stepping by 10.
        EXPECT_EQ(dialog.progress.GetPos(), 0);
        EXPECT_EQ(dialog.progress.GetRangeUpper(), 100);
        EXPECT_EQ(dialog.progress.StepIt(), 0);
        EXPECT_EQ(dialog.progress.StepIt(), 10);
        EXPECT_EQ(dialog.progress.GetPos(), 20);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.lower << ".." << c.upper << " step " << c.step << " x" << c.steps);
            dialog.progress.SetStep(10);
            dialog.progress.SetRange(c.lower, c.upper);
            dialog.progress.SetPos(c.lower);
            if (c.step != 0)
                dialog.progress.SetStep(c.step);
            for (int i = 0; i < c.steps; ++i)
                dialog.progress.StepIt();
            EXPECT_EQ(dialog.progress.GetPos(), c.position);
        }
        // Hidden and shown again through the common window operations.
        EXPECT_EQ(dialog.progress.ShowWindow(ui::SW_HIDE), ui::TRUE);
        EXPECT_FALSE(dialog.progress.IsWindowVisible());
        EXPECT_EQ(dialog.progress.ShowWindow(ui::SW_SHOW), ui::FALSE);
        EXPECT_TRUE(dialog.progress.IsWindowVisible());
        dialog.EndDialog(ui::IDOK);
    });
}

} // namespace
