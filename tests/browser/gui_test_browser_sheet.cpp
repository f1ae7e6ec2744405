// SPDX-License-Identifier: GPL-2.0-or-later
// The browser sheet on offscreen widgets: its one Close button, its window menu with the About
// box, its keys, and its icon while minimised.

#include "browser/browser_sheet.h"

#include "res/string_table.h"
#include "tests/browser/dialog_runner.h"
#include "ui/device_context.h"
#include "ui/property_page.h"
#include "ui/resources.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A page of the index template stands in for the browser's pages here.
class SheetWithOnePage : public ::testing::Test {
protected:
    SheetWithOnePage() { m_sheet.AddPage(&m_page); }
    ui::PropertyPage m_page{131};
    CSlotweaveDlg m_sheet{102};
};

TEST_F(SheetWithOnePage, ShowsOneCloseButtonAndKeepsCancelAndApplyHidden)
{
    browser_test::runWhileUp(m_sheet, [&] {
        ASSERT_NE(m_sheet.GetDlgItem(ui::IDCANCEL), nullptr) << "hidden, not removed";
        ASSERT_NE(m_sheet.GetDlgItem(ui::ID_APPLY_NOW), nullptr);
        EXPECT_FALSE(m_sheet.GetDlgItem(ui::IDCANCEL)->IsWindowVisible());
        EXPECT_FALSE(m_sheet.GetDlgItem(ui::ID_APPLY_NOW)->IsWindowVisible());
        EXPECT_TRUE(m_sheet.GetDlgItem(ui::IDOK)->IsWindowVisible());
        EXPECT_EQ(m_sheet.GetDlgItemText(ui::IDOK), "&Close");
        int visibleButtons = 0;
        for (auto* button : m_sheet.widget()->findChildren<QAbstractButton*>())
            visibleButtons += button->isVisible() && button->parentWidget() == m_sheet.widget() ? 1 : 0;
        EXPECT_EQ(visibleButtons, 1);
        EXPECT_EQ(m_sheet.widget()->windowTitle().toStdString(), "Slotweave");
        EXPECT_FALSE(m_sheet.GetIcon(ui::TRUE).isNull());
        EXPECT_FALSE(m_sheet.GetIcon(ui::FALSE).isNull());
    });
}

TEST_F(SheetWithOnePage, CloseButtonEndsTheModalRun)
{
    QObject context; // ends before the sheet it touches
    QTimer::singleShot(0, &context, [&] {
        auto* close = qobject_cast<QAbstractButton*>(m_sheet.GetDlgItem(ui::IDOK)->widget());
        ASSERT_NE(close, nullptr);
        close->click();
    });
    EXPECT_EQ(m_sheet.DoModal(), ui::IDOK);
}

TEST_F(SheetWithOnePage, WindowMenuEndsWithTheAboutItemWhichOpensTheAboutBoxOverTheSheet)
{
    std::string aboutCaption;
    bool sheetStillUp = false;
    browser_test::runWhileUp(m_sheet, [&] {
        QMenu* menu = m_sheet.GetSystemMenu()->menu();
        const QList<QAction*> actions = menu->actions();
        ASSERT_GE(actions.size(), 2);
        EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
        QAction* about = actions.back();
        EXPECT_EQ(about->text().toStdString(), "&About Slotweave...");

        QTimer::singleShot(0, m_sheet.widget(), [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            aboutCaption = box->windowTitle().toStdString();
            sheetStillUp = m_sheet.widget() != nullptr && m_sheet.widget()->isVisible();
            auto* ok = qobject_cast<QAbstractButton*>(box->findChild<QWidget*>("control1"));
            ASSERT_NE(ok, nullptr);
            ok->click();
        });
        about->trigger();
        // Back in the sheet, as it was.
        EXPECT_TRUE(m_sheet.hasWindow());
        EXPECT_EQ(m_sheet.GetPageCount(), 1);
    });
    EXPECT_EQ(aboutCaption, "About Slotweave");
    EXPECT_TRUE(sheetStillUp);
}

// Keys of the whole sheet, pressed on the page's tree as the user would with the focus there.
TEST_F(SheetWithOnePage, CtrlWClosesCtrlQClosesAndAsksToEndF1OpensTheAboutBox)
{
    struct Case {
        QKeyCombination key;
        bool quits;
    };
    for (const Case& key : {Case{Qt::CTRL | Qt::Key_W, false}, Case{Qt::CTRL | Qt::Key_Q, true}}) {
        CSlotweaveDlg sheet{102};
        ui::PropertyPage page{131};
        sheet.AddPage(&page);
        QObject context;
        QTimer::singleShot(0, &context, [&] {
            QApplication::setActiveWindow(sheet.widget());
            ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.widget()));
            QWidget* tree = page.GetDlgItem(1040)->widget();
            tree->setFocus();
            QTest::keyClick(tree, key.key.key(), key.key.keyboardModifiers());
        });
        QTimer::singleShot(3000, &context, [&] {
            if (sheet.hasWindow())
                sheet.EndDialog(-2);
        });
        EXPECT_EQ(sheet.DoModal(), ui::IDOK) << "the key did not close the sheet";
        EXPECT_EQ(sheet.QuitRequested(), key.quits);
    }

    std::string aboutCaption;
    browser_test::runWhileUp(m_sheet, [&] {
        QApplication::setActiveWindow(m_sheet.widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_sheet.widget()));
        QTimer::singleShot(0, m_sheet.widget(), [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            aboutCaption = box->windowTitle().toStdString();
            if (box == m_sheet.widget())
                return;
            if (auto* ok = qobject_cast<QAbstractButton*>(box->findChild<QWidget*>("control1")))
                ok->click();
        });
        QTest::keyClick(m_page.GetDlgItem(1040)->widget(), Qt::Key_F1);
        EXPECT_TRUE(m_sheet.hasWindow());
    });
    EXPECT_EQ(aboutCaption, "About Slotweave");
    EXPECT_FALSE(m_sheet.QuitRequested());
}

TEST(BrowserSheetLayout, TheTallestPageFitsUnderTheTabsWhole)
{
    ui::PropertyPage index(131);
    ui::PropertyPage device(102);
    CSlotweaveDlg sheet(102);
    sheet.AddPage(&index);
    sheet.AddPage(&device);
    browser_test::runWhileUp(sheet, [&] {
        ASSERT_TRUE(sheet.SetActivePage(1));
        ui::detail::SheetTabs* tabs = sheet.tabs();
        ASSERT_NE(tabs, nullptr);
        // The dump list and the format box are the lowest controls of the device page; the tab
        // widget clips whatever lies outside it.
        for (int id : {1026, 1027, 1025}) {
            QWidget* control = device.GetDlgItem(id)->widget();
            ASSERT_NE(control, nullptr) << id;
            const QRect inTabs(control->mapTo(tabs, QPoint(0, 0)), control->size());
            EXPECT_TRUE(tabs->rect().contains(inTabs)) << id;
        }
    });
}

TEST(BrowserSheetMenu, EmptyAboutStringLeavesTheWindowMenuAlone)
{
    res::ScopedStringOverride noAbout(101, std::string());
    ui::PropertyPage page(131);
    CSlotweaveDlg sheet(102);
    sheet.AddPage(&page);
    browser_test::runWhileUp(sheet, [&] {
        const QList<QAction*> actions = sheet.GetSystemMenu()->menu()->actions();
        ASSERT_FALSE(actions.isEmpty());
        EXPECT_EQ(actions.back()->text().toStdString().find("About"), std::string::npos);
        EXPECT_FALSE(actions.back()->isSeparator());
    });
}

TEST(BrowserSheetIcon, MinimisedIconIsCentredWithRoundingUp)
{
    EXPECT_EQ(CSlotweaveDlg::MinimizedIconPosition(33, 32, 32, 32), QPoint(1, 0));
    EXPECT_EQ(CSlotweaveDlg::MinimizedIconPosition(32, 32, 32, 32), QPoint(0, 0));
    EXPECT_EQ(CSlotweaveDlg::MinimizedIconPosition(100, 51, 32, 32), QPoint(34, 10));
    EXPECT_EQ(CSlotweaveDlg::MinimizedIconPosition(30, 30, 32, 32), QPoint(0, 0)) << "truncated toward zero";
}

TEST_F(SheetWithOnePage, MinimisedSheetPaintsItsIconInTheMiddle)
{
    browser_test::runWhileUp(m_sheet, [&] {
        m_sheet.SendMessage(ui::WM_SYSCOMMAND, ui::SC_MINIMIZE, 0);
        ASSERT_EQ(m_sheet.IsIconic(), ui::TRUE);
        QWidget* window = m_sheet.widget();
        QImage image(window->size(), QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        window->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        const QImage icon = ui::LoadIcon(128).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        const QPoint at = CSlotweaveDlg::MinimizedIconPosition(window->width(), window->height(), 32, 32);
        int matched = 0;
        int opaque = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                if (qAlpha(icon.pixel(x, y)) != 255)
                    continue;
                ++opaque;
                matched += image.pixel(at.x() + x, at.y() + y) == icon.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_GT(opaque, 0);
        EXPECT_EQ(matched, opaque);
        m_sheet.SendMessage(ui::WM_SYSCOMMAND, ui::SC_RESTORE, 0);
        EXPECT_EQ(m_sheet.IsIconic(), ui::FALSE);
    });
}

} // namespace
