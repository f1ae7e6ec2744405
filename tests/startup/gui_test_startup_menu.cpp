// SPDX-License-Identifier: GPL-2.0-or-later
// The startup dialog's window menu: the About item, and the default processing of every other
// system command; and what the run leaves of the progress bar.

#include "tests/startup/startup_fixture.h"

#include "res/string_table.h"
#include "ui/progress_bar.h"
#include "ui/system_menu.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

using namespace startuptest;

namespace {

class StartupMenu : public StartupRunTest {
protected:
    StartupMenu() { rememberDriverPath(driverImage("test_no_record.sys")); }
};

TEST_F(StartupMenu, AboutItemOpensTheAboutBoxForEveryIdentifierOfItsRange)
{
    std::vector<std::string> captions;
    std::vector<std::string> menuTail;
    run({}, [&](CPCIStartup& dialog) {
        const QList<QAction*> actions = dialog.GetSystemMenu()->menu()->actions();
        ASSERT_GE(actions.size(), 2);
        menuTail = {actions[actions.size() - 2]->isSeparator() ? "separator" : "item",
                    actions.back()->text().toStdString()};
        for (ui::UINT id : {0x0010u, 0x0013u, 0x001Fu}) {
            QTimer::singleShot(0, dialog.widget(), [&] {
                QWidget* box = QApplication::activeModalWidget();
                ASSERT_NE(box, nullptr);
                captions.push_back(box->windowTitle().toStdString());
                qobject_cast<QAbstractButton*>(box->findChild<QWidget*>("control1"))->click();
            });
            dialog.SendMessage(ui::WM_SYSCOMMAND, id, 0);
        }
        EXPECT_TRUE(dialog.hasWindow()) << "closing the About box returns to the dialog";
    });
    EXPECT_EQ(menuTail, (std::vector<std::string>{"separator", "&About Slotweave..."}));
    EXPECT_EQ(captions, (std::vector<std::string>(3, "About Slotweave")));
}

TEST_F(StartupMenu, EmptyAboutStringAddsNeitherSeparatorNorItem)
{
    res::ScopedStringOverride noAbout(101, std::string());
    int items = -1;
    bool endsWithSeparator = true;
    run({}, [&](CPCIStartup& dialog) {
        const QList<QAction*> actions = dialog.GetSystemMenu()->menu()->actions();
        items = static_cast<int>(actions.size());
        endsWithSeparator = actions.back()->isSeparator();
        for (QAction* action : actions)
            EXPECT_EQ(action->text().toStdString().find("About"), std::string::npos);
    });
    EXPECT_GT(items, 0);
    EXPECT_FALSE(endsWithSeparator);
}

TEST_F(StartupMenu, OtherSystemCommandsGetTheDefaultProcessing)
{
    int result = 0;
    {
        CPCIStartup dialog;
        QObject context; // declared after the dialog, so it ends first
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &context, [&] {
            if (dialog.GetDlgItemText(1041).empty())
                return;
            poll.stop();
            // Closing from the window menu ends the dialog as the close box does.
            dialog.SendMessage(ui::WM_SYSCOMMAND, ui::SC_CLOSE, 0);
        });
        poll.start(5);
        QTimer::singleShot(10000, &context, [&] {
            ADD_FAILURE() << "the dialog did not close";
            dialog.EndDialog(-2);
        });
        result = dialog.DoModal();
    }
    EXPECT_EQ(result, ui::IDCANCEL);
}

TEST_F(StartupMenu, ProgressBarIsHiddenAgainAfterTheScan)
{
    bool visible = true;
    int upper = 0;
    run({}, [&](CPCIStartup& dialog) {
        auto* progress = dynamic_cast<ui::ProgressBar*>(dialog.GetDlgItem(1039));
        ASSERT_NE(progress, nullptr);
        visible = progress->IsWindowVisible() != 0;
        upper = progress->GetRangeUpper();
    });
    EXPECT_FALSE(visible);
    EXPECT_EQ(upper, 3) << "the fixed range, not a count of records";
}

} // namespace
