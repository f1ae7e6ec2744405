// SPDX-License-Identifier: GPL-2.0-or-later
// The startup dialog's template built into real widgets: kinds, texts, places, tab order, and
// the binding of control objects by id.

#include "modal_runner.h"

#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/progress_bar.h"
#include "ui/static_text.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

enum class Kind { DefaultButton, PushButton, CheckBox, MultiLineEdit, LineEdit, ProgressBar, Label, GroupBox };

struct Expected {
    int id;
    Kind kind;
    const char* text;
    int x, y, cx, cy;
};

// The startup dialog as the program's users see it (positions and sizes in dialog units).
const Expected kStartup[] = {
    {1, Kind::DefaultButton, "E&xit", 134, 3, 50, 14},
    {1033, Kind::CheckBox, "Opening Service Control Manager", 9, 1, 117, 10},
    {1034, Kind::CheckBox, "Installing CFGSNAP", 9, 11, 73, 10},
    {1035, Kind::CheckBox, "Starting CFGSNAP", 9, 21, 69, 10},
    {1004, Kind::MultiLineEdit, "", 0, 148, 187, 32},
    {1036, Kind::CheckBox, "Scanning PCI Bus", 9, 41, 69, 10},
    {1037, Kind::CheckBox, "Stopping CFGSNAP", 9, 51, 74, 10},
    {1038, Kind::CheckBox, "Uninstalling CFGSNAP", 9, 61, 81, 10},
    {1039, Kind::ProgressBar, "Progress1", 0, 137, 187, 9},
    {1040, Kind::CheckBox, "OpeningCFGSNAP", 9, 31, 71, 10},
    {1041, Kind::Label, "~", 3, 71, 181, 10},
    {1043, Kind::GroupBox, "Driver", 0, 86, 187, 42},
    {1044, Kind::LineEdit, "", 2, 95, 182, 14},
    {1045, Kind::PushButton, "&Change", 81, 111, 50, 14},
    {1046, Kind::PushButton, "&Browse...", 134, 111, 50, 14},
};

bool isKind(QWidget* widget, Kind kind)
{
    switch (kind) {
    case Kind::DefaultButton:
        return qobject_cast<QPushButton*>(widget) && qobject_cast<QPushButton*>(widget)->isDefault();
    case Kind::PushButton:
        return qobject_cast<QPushButton*>(widget) && !qobject_cast<QPushButton*>(widget)->isDefault();
    case Kind::CheckBox:
        return qobject_cast<QCheckBox*>(widget) != nullptr;
    case Kind::MultiLineEdit:
        return qobject_cast<QPlainTextEdit*>(widget) && !qobject_cast<QPlainTextEdit*>(widget)->isReadOnly();
    case Kind::LineEdit:
        return qobject_cast<QLineEdit*>(widget) && !qobject_cast<QLineEdit*>(widget)->isReadOnly();
    case Kind::ProgressBar:
        return qobject_cast<QProgressBar*>(widget) != nullptr;
    case Kind::Label:
        return qobject_cast<QLabel*>(widget) && (qobject_cast<QLabel*>(widget)->alignment() & Qt::AlignLeft);
    case Kind::GroupBox:
        return qobject_cast<QGroupBox*>(widget) != nullptr;
    }
    return false;
}

class StartupDialog : public ui::Dialog {
public:
    StartupDialog() : Dialog(130) {}

    ui::Button exitButton;
    ui::CheckBox stepBox;
    ui::Edit errorBox;
    ui::ProgressBar progress;
    ui::StaticText status;
    ui::GroupBox driverGroup;
    bool boundAll = false;
    bool wrongKindBound = true;
    bool missingBound = true;

protected:
    void DoDataExchange(ui::DataExchange& dx) override
    {
        Dialog::DoDataExchange(dx);
        boundAll = dx.Bind(1, exitButton) && dx.Bind(1033, stepBox) && dx.Bind(1004, errorBox) &&
                   dx.Bind(1039, progress) && dx.Bind(1041, status) && dx.Bind(1043, driverGroup);
        ui::Edit notAnEdit;
        wrongKindBound = dx.Bind(1035, notAnEdit);
        ui::Button nowhere;
        missingBound = dx.Bind(4711, nowhere);
    }
};

TEST(StartupTemplate, BuildsEveryControlInPlaceWithItsKindAndText)
{
    StartupDialog dialog;
    testing_ui::runModal(dialog, [&] {
        QWidget* window = dialog.widget();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Slotweave"));
        const ui::BaseUnits base = dialog.baseUnits();
        // The base units are those of the dialog's own font.
        const QFontMetrics metrics(window->font());
        EXPECT_EQ(base.y, metrics.height());
        EXPECT_EQ(window->font().pointSize(), 8);
        EXPECT_EQ(window->size(), QSize(ui::horizontalPixels(187, base), ui::verticalPixels(181, base)));

        for (const Expected& control : kStartup) {
            SCOPED_TRACE(control.id);
            ui::Window* item = dialog.GetDlgItem(control.id);
            ASSERT_NE(item, nullptr);
            QWidget* widget = item->widget();
            EXPECT_TRUE(isKind(widget, control.kind));
            EXPECT_EQ(item->GetWindowText(), control.text);
            EXPECT_EQ(widget->geometry(),
                      ui::dialogRectToPixels(QRect(control.x, control.y, control.cx, control.cy), base));
            EXPECT_TRUE(widget->isVisible());
        }
        dialog.EndDialog(ui::IDOK);
    });
}

TEST(StartupTemplate, TabVisitsTheFocusableControlsInTemplateOrder)
{
    StartupDialog dialog;
    testing_ui::runModal(dialog, [&] {
        std::vector<int> visited;
        QWidget* first = dialog.GetDlgItem(1)->widget();
        QWidget* widget = first;
        do {
            const QString name = widget->objectName();
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled() &&
                name.startsWith(QLatin1String("control")))
                visited.push_back(name.mid(7).toInt());
            widget = widget->nextInFocusChain();
        } while (widget != first && visited.size() < 40);
        // The progress bar, the status line and the group box take no focus.
        const std::vector<int> expected{1, 1033, 1034, 1035, 1004, 1036, 1037, 1038, 1040, 1044, 1045, 1046};
        EXPECT_EQ(visited, expected);
        dialog.EndDialog(ui::IDOK);
    });
}

TEST(StartupTemplate, BindsObjectsByIdAndRefusesOtherKindsAndMissingIds)
{
    StartupDialog dialog;
    testing_ui::runModal(dialog, [&] {
        EXPECT_TRUE(dialog.boundAll);
        EXPECT_FALSE(dialog.wrongKindBound);
        EXPECT_FALSE(dialog.missingBound);
        EXPECT_EQ(dialog.GetDlgItem(1033), &dialog.stepBox);
        EXPECT_EQ(dialog.stepBox.GetDlgCtrlID(), 1033);
        EXPECT_EQ(dialog.driverGroup.GetWindowText(), "Driver");
        // A control without a bound object is still reached by id, through the framework's object.
        ui::Window* plain = dialog.GetDlgItem(1045);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(typeid(*plain), typeid(ui::Window));
        plain->EnableWindow(ui::FALSE);
        EXPECT_FALSE(plain->widget()->isEnabled());
        EXPECT_EQ(plain->EnableWindow(ui::TRUE), ui::TRUE); // it was disabled
        dialog.EndDialog(ui::IDOK);
    });
    // The window is gone: the objects stand for nothing and answer as empty windows.
    EXPECT_FALSE(dialog.stepBox.hasWindow());
    EXPECT_EQ(dialog.status.GetWindowText(), "");
    EXPECT_EQ(dialog.stepBox.GetCheck(), ui::BST_UNCHECKED);
    dialog.progress.StepIt();
    EXPECT_EQ(dialog.GetDlgItem(1033), nullptr);
}

TEST(StartupTemplate, AssistiveTechnologyReadsTheDriverPathAsDriver)
{
    StartupDialog dialog;
    testing_ui::runModal(dialog, [&] {
        EXPECT_EQ(dialog.GetDlgItem(1044)->widget()->accessibleName(), QStringLiteral("Driver"));
        dialog.EndDialog(ui::IDOK);
    });
}

} // namespace
