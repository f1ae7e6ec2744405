// SPDX-License-Identifier: GPL-2.0-or-later
// Registered messages, the window menu and the ways a modal run ends.

#include "modal_runner.h"

#include "ui/application.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/registered_message.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

const ui::UINT kRun = ui::RegisterWindowMessageA("UWM_RUN-{5F0E2B7A-3C41-4D8E-9A62-7B1C0D4E8F93}");
const ui::UINT kOther = ui::RegisterWindowMessageA("UWM_OTHER-test");

TEST(RegisteredMessage, SameNumberForTheSameNameInAnyCase)
{
    EXPECT_GE(kRun, 0xC000u);
    EXPECT_LE(kRun, 0xFFFFu);
    EXPECT_NE(kRun, kOther);
    EXPECT_EQ(ui::RegisterWindowMessageA("UWM_RUN-{5F0E2B7A-3C41-4D8E-9A62-7B1C0D4E8F93}"), kRun);
    EXPECT_EQ(ui::RegisterWindowMessageA("uwm_run-{5f0e2b7a-3c41-4d8e-9a62-7b1c0d4e8f93}"), kRun);
    EXPECT_EQ(ui::RegisterWindowMessageA(""), 0u);
    EXPECT_EQ(ui::RegisterWindowMessageA(nullptr), 0u);
}

class MessageDialog : public ui::Dialog {
public:
    MessageDialog() : Dialog(130)
    {
        MapMessage(kRun, &MessageDialog::OnRun);
        MapMessage(kOther, &MessageDialog::OnOther);
    }

    std::vector<std::pair<ui::WPARAM, ui::LPARAM>> runs;
    int others = 0;
    std::vector<ui::UINT> sysCommands;
    std::function<void()> atInit;

    ui::BOOL OnInitDialog() override
    {
        Dialog::OnInitDialog();
        if (atInit)
            atInit();
        return ui::TRUE;
    }

    void OnSysCommand(ui::UINT id, ui::LPARAM lParam) override
    {
        sysCommands.push_back(id);
        if ((id & 0xFFF0) != 0x0010)
            Dialog::OnSysCommand(id, lParam);
    }

private:
    ui::LRESULT OnRun(ui::WPARAM wParam, ui::LPARAM lParam)
    {
        runs.emplace_back(wParam, lParam);
        return 0;
    }
    ui::LRESULT OnOther(ui::WPARAM, ui::LPARAM)
    {
        ++others;
        return 7;
    }
};

TEST(RegisteredMessage, PostedFromInitialisationAndDeliveredOnceTheModalLoopRuns)
{
    MessageDialog dialog;
    EXPECT_EQ(dialog.PostMessage(kRun, 0, 0), ui::FALSE); // no window yet
    bool deliveredDuringInit = true;
    dialog.atInit = [&] {
        EXPECT_EQ(dialog.PostMessage(kRun, 0, 0), ui::TRUE);
        EXPECT_EQ(dialog.PostMessage(kRun, 42, -5), ui::TRUE);
        deliveredDuringInit = !dialog.runs.empty();
    };
    testing_ui::runModal(dialog, [&] {
        QCoreApplication::processEvents();
        dialog.EndDialog(ui::IDOK);
    });
    EXPECT_FALSE(deliveredDuringInit);
    const std::vector<std::pair<ui::WPARAM, ui::LPARAM>> expected{{0, 0}, {42, -5}};
    EXPECT_EQ(dialog.runs, expected);
    EXPECT_EQ(dialog.others, 0);
}

TEST(RegisteredMessage, SendRunsTheHandlerAtOnceAndReturnsItsResult)
{
    MessageDialog dialog;
    testing_ui::runModal(dialog, [&] {
        EXPECT_EQ(dialog.SendMessage(kOther, 1, 2), 7);
        EXPECT_EQ(dialog.SendMessage(kOther + 1000, 1, 2), 0); // nobody handles it
        EXPECT_EQ(dialog.others, 1);
        dialog.EndDialog(ui::IDOK);
    });
}

QAction* menuItem(ui::SystemMenu& menu, const QString& text)
{
    for (QAction* action : menu.menu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

TEST(SystemMenu, OffersTheWindowCommandsAndSendsTheChosenOnesId)
{
    MessageDialog dialog;
    const int result = testing_ui::runModal(dialog, [&] {
        ui::SystemMenu* menu = dialog.GetSystemMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->AppendMenu(ui::MF_SEPARATOR), ui::TRUE);
        EXPECT_EQ(menu->AppendMenu(ui::MF_STRING, 0x0010, "&About Slotweave..."), ui::TRUE);
        EXPECT_EQ(menu->AppendMenu(ui::MF_STRING, 0x0011, ""), ui::FALSE);

        QStringList texts;
        for (QAction* action : menu->menu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        const QStringList expected{"&Restore", "&Move",          "Mi&nimize", "Ma&ximize",
                                   "-",        "&Close\tAlt+F4", "-",         "&About Slotweave..."};
        EXPECT_EQ(texts, expected);

        // A dialog without minimize and maximize boxes offers neither; a normal window has
        // nothing to restore.
        menu->updateStates();
        EXPECT_FALSE(menuItem(*menu, "&Restore")->isEnabled());
        EXPECT_FALSE(menuItem(*menu, "Mi&nimize")->isEnabled());
        EXPECT_FALSE(menuItem(*menu, "Ma&ximize")->isEnabled());
        EXPECT_TRUE(menuItem(*menu, "&Move")->isEnabled());

        menuItem(*menu, "&About Slotweave...")->trigger();
        EXPECT_EQ(dialog.sysCommands, std::vector<ui::UINT>{0x0010});
        EXPECT_TRUE(dialog.hasWindow());
        menuItem(*menu, "&Close\tAlt+F4")->trigger();
    });
    const std::vector<ui::UINT> expected{0x0010, ui::SC_CLOSE};
    EXPECT_EQ(dialog.sysCommands, expected);
    EXPECT_EQ(result, ui::IDCANCEL);
}

TEST(SystemMenu, OpensOnRightClickShiftF10AndTheMenuKey)
{
    struct Way {
        const char* name;
        std::function<void(QWidget&)> open;
    };
    const Way ways[] = {
        {"right click",
         [](QWidget& window) {
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), window.mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(&window, &event);
         }},
        {"Shift+F10", [](QWidget& window) { QTest::keyClick(&window, Qt::Key_F10, Qt::ShiftModifier); }},
        {"Alt+Space", [](QWidget& window) { QTest::keyClick(&window, Qt::Key_Space, Qt::AltModifier); }},
        {"Menu key",
         [](QWidget& window) {
             QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), window.mapToGlobal(QPoint(0, 0)));
             QApplication::sendEvent(&window, &event);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        MessageDialog dialog;
        testing_ui::runModal(dialog, [&] {
            QMenu* menu = dialog.GetSystemMenu()->menu();
            EXPECT_FALSE(menu->isVisible());
            way.open(*dialog.widget());
            EXPECT_TRUE(menu->isVisible());
            menu->hide();
            dialog.EndDialog(ui::IDOK);
        });
    }
}

TEST(SystemMenu, DefaultProcessingMinimizesAndRestores)
{
    MessageDialog dialog;
    testing_ui::runModal(dialog, [&] {
        dialog.SendMessage(ui::WM_SYSCOMMAND, ui::SC_MINIMIZE, 0);
        EXPECT_EQ(dialog.IsIconic(), ui::TRUE);
        dialog.SendMessage(ui::WM_SYSCOMMAND, ui::SC_RESTORE + 2, 0); // the low four bits are the system's
        EXPECT_EQ(dialog.IsIconic(), ui::FALSE);
        EXPECT_TRUE(dialog.hasWindow());
        dialog.EndDialog(ui::IDOK);
    });
}

TEST(ModalRun, EndsWithOkOrCancelFromButtonKeysAndCloseBox)
{
    struct Way {
        const char* name;
        std::function<void(ui::Dialog&)> end;
        int result;
    };
    const Way ways[] = {
        {"Exit clicked", [](ui::Dialog& d) { QTest::mouseClick(d.GetDlgItem(1)->widget(), Qt::LeftButton); }, ui::IDOK},
        {"Enter on the default button",
         [](ui::Dialog& d) { QTest::keyClick(d.GetDlgItem(1033)->widget(), Qt::Key_Return); }, ui::IDOK},
        {"Escape", [](ui::Dialog& d) { QTest::keyClick(d.GetDlgItem(1044)->widget(), Qt::Key_Escape); }, ui::IDCANCEL},
        {"close box", [](ui::Dialog& d) { d.widget()->close(); }, ui::IDCANCEL},
        {"EndDialog", [](ui::Dialog& d) { d.EndDialog(77); }, 77},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        MessageDialog dialog;
        const int result = testing_ui::runModal(dialog, [&] { way.end(dialog); });
        EXPECT_EQ(result, way.result);
        EXPECT_FALSE(dialog.hasWindow());
    }
}

TEST(ModalRun, HidingTheDialogDoesNotEndIt)
{
    MessageDialog dialog;
    bool stillUp = false;
    const int result = testing_ui::runModal(dialog, [&] {
        dialog.ShowWindow(ui::SW_HIDE);
        QTest::qWait(20);
        stillUp = dialog.hasWindow();
        dialog.ShowWindow(ui::SW_SHOW);
        dialog.UpdateWindow();
        EXPECT_TRUE(dialog.IsWindowVisible());
        dialog.EndDialog(ui::IDOK);
    });
    EXPECT_TRUE(stillUp);
    EXPECT_EQ(result, ui::IDOK);
}

class OwnedDialog : public ui::Dialog {
public:
    OwnedDialog() : Dialog(130) {}
};

TEST(ModalRun, ADialogWithoutParentIsOwnedByTheMainWindowWhichTakesNoInputMeanwhile)
{
    ui::Application application;
    MessageDialog main;
    application.SetMainWindow(&main);
    QWidget* owner = nullptr;
    bool mainBlocked = false;
    testing_ui::runModal(main, [&] {
        OwnedDialog nested;
        testing_ui::runModal(nested, [&] {
            owner = nested.widget()->parentWidget();
            mainBlocked = QApplication::activeModalWidget() == nested.widget() &&
                          nested.widget()->windowModality() == Qt::ApplicationModal;
            nested.EndDialog(ui::IDOK);
        });
        EXPECT_EQ(owner, main.widget());
        main.EndDialog(ui::IDOK);
    });
    EXPECT_TRUE(mainBlocked);
    application.SetMainWindow(nullptr);
}

} // namespace

namespace {

class LifecycleDialog : public ui::Dialog {
public:
    LifecycleDialog() : Dialog(130) {}
    ui::CheckBox box;
    std::vector<std::string> hooks;

protected:
    void DoDataExchange(ui::DataExchange& dx) override
    {
        Dialog::DoDataExchange(dx);
        dx.Bind(1033, box);
    }
    void OnDestroy() override { hooks.push_back(box.hasWindow() ? "destroy, controls up" : "destroy, controls gone"); }
    void PostNcDestroy() override
    {
        hooks.push_back(!box.hasWindow() && !hasWindow() ? "after, all gone" : "after, something left");
    }
};

TEST(ModalRun, DestroyHooksRunOnceEachControlsUpForTheFirstAndGoneForTheLast)
{
    LifecycleDialog dialog;
    testing_ui::runModal(dialog, [&] { dialog.EndDialog(ui::IDOK); });
    const std::vector<std::string> expected{"destroy, controls up", "after, all gone"};
    EXPECT_EQ(dialog.hooks, expected);
}

} // namespace
