// SPDX-License-Identifier: GPL-2.0-or-later
// The property sheet's own tab strip and keys: the focus starts in the start page, the page keys
// turn pages wherever the focus is, the arrows on the strip and the mnemonics choose tabs, a
// strip of many tabs scrolls with its arrows, and assistive technology reads a page tab list.

#include "modal_runner.h"

#include "ui/detail/announce.h"
#include "ui/property_sheet.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace res;

// A tree first, which would take Ctrl+PgDn for itself, then an edit.
const ControlTemplate kControls[] = {
    {ControlClass::TreeView, 400, "", 5, 5, 80, 40, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASLINES},
    {ControlClass::Edit, 401, "", 5, 50, 80, 12, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP},
};
const DialogTemplate kPage = {9011, "", "MS Sans Serif", 8, 0, 0, 120, 70, WS_CHILD | DS_SETFONT, kControls};

// A sheet of `count` pages titled "0:<i>:0", except where `titles` gives one.
struct Sheet {
    explicit Sheet(int count, std::vector<std::string> given = {}, unsigned startPage = 0)
        : sheet("Slotweave", nullptr, startPage), titles(std::move(given))
    {
        titles.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            std::string& title = titles[static_cast<std::size_t>(i)];
            if (title.empty())
                title = "0:" + std::to_string(i) + ":0";
            pages.push_back(std::make_unique<ui::PropertyPage>(kPage));
            pages.back()->SetTitle(title.c_str());
            sheet.AddPage(pages.back().get());
        }
    }
    QWidget* control(int page, int id) { return pages[static_cast<std::size_t>(page)]->GetDlgItem(id)->widget(); }

    ui::PropertySheet sheet;
    std::vector<std::string> titles;
    std::vector<std::unique_ptr<ui::PropertyPage>> pages;
};

TEST(SheetFocus, TheSheetOpensWithTheFocusOnTheStartPagesFirstControl)
{
    for (const unsigned start : {0U, 2U}) {
        SCOPED_TRACE(start);
        Sheet fixture(3, {}, start);
        testing_ui::runModal(fixture.sheet, [&] {
            ASSERT_EQ(fixture.sheet.GetActiveIndex(), static_cast<int>(start));
            EXPECT_EQ(fixture.sheet.widget()->focusWidget(), fixture.control(static_cast<int>(start), 400));
            fixture.sheet.EndDialog(ui::IDOK);
        });
    }
}

// Where Tab (or Shift+Tab) takes the focus from each widget in turn, `steps` times.
std::vector<QWidget*> tabWalk(bool forward, int steps)
{
    std::vector<QWidget*> visited;
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab);
        visited.push_back(QApplication::focusWidget());
    }
    return visited;
}

TEST(SheetFocus, TabGoesFromTheStripThroughThePageToTheButtonsOnEveryPage)
{
    Sheet fixture(3);
    testing_ui::runModal(fixture.sheet, [&] {
        QWidget* window = fixture.sheet.widget();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget* strip = fixture.sheet.tabs()->tabBar();
        QWidget* close = fixture.sheet.GetDlgItem(ui::IDOK)->widget();
        QWidget* cancel = fixture.sheet.GetDlgItem(ui::IDCANCEL)->widget();
        // Apply starts disabled and so takes no focus.
        ASSERT_EQ(QApplication::focusWidget(), fixture.control(0, 400));
        EXPECT_EQ(tabWalk(true, 5),
                  (std::vector<QWidget*>{fixture.control(0, 401), close, cancel, strip, fixture.control(0, 400)}));
        // Shift+Tab from the page's first control goes back to the strip.
        EXPECT_EQ(tabWalk(false, 5),
                  (std::vector<QWidget*>{strip, cancel, close, fixture.control(0, 401), fixture.control(0, 400)}));

        // A page shown later, whose controls are made after the sheet's buttons, stands between
        // the strip and the buttons all the same.
        strip->setFocus(Qt::TabFocusReason);
        QTest::keyClick(strip, Qt::Key_Right);
        ASSERT_TRUE(fixture.pages[1]->hasWindow());
        EXPECT_EQ(tabWalk(true, 4),
                  (std::vector<QWidget*>{fixture.control(1, 400), fixture.control(1, 401), close, cancel}));
        QTest::keyClick(strip, Qt::Key_Right);
        strip->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(tabWalk(false, 2), (std::vector<QWidget*>{cancel, close}));
        EXPECT_EQ(tabWalk(false, 3), (std::vector<QWidget*>{fixture.control(2, 401), fixture.control(2, 400), strip}));
        fixture.sheet.EndDialog(ui::IDOK);
    });
}

// The focus events told to assistive technology while it lives, as (object, child) pairs.
class FocusAnnouncements {
public:
    FocusAnnouncements()
    {
        m_before = ui::detail::watchAnnouncements([this](const QAccessibleEvent& event) {
            if (event.type() == QAccessible::Focus)
                m_events.emplace_back(event.object(), event.child());
        });
    }
    ~FocusAnnouncements() { ui::detail::watchAnnouncements(std::move(m_before)); }
    void clear() { m_events.clear(); }
    // Waits a little for the told events, which may follow on the event loop.
    [[nodiscard]] bool waitForLast(QObject* object, int child) const
    {
        return QTest::qWaitFor([&] { return !m_events.empty() && m_events.back() == Event(object, child); }, 1000);
    }
    [[nodiscard]] std::size_t count() const { return m_events.size(); }

private:
    using Event = std::pair<QObject*, int>;
    std::vector<Event> m_events;
    ui::detail::AnnouncementWatcher m_before;
};

TEST(SheetAccessibility, EveryWayOfChoosingAPageTellsOfItsTabAsFocusedAndNamesTheStripAfterIt)
{
    struct Case {
        const char* what;
        int from;
        std::function<void(Sheet& fixture)> act;
        int to;
    };
    const auto key = [](Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [=](Sheet&) { QTest::keyClick(QApplication::focusWidget(), pressed, modifiers); };
    };
    const Case cases[] = {
        {"Ctrl+Tab", 0, key(Qt::Key_Tab, Qt::ControlModifier), 1},
        {"Ctrl+Shift+Tab", 1, key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier), 0},
        {"Ctrl+PgDn", 1, key(Qt::Key_PageDown, Qt::ControlModifier), 2},
        {"Ctrl+PgUp", 0, key(Qt::Key_PageUp, Qt::ControlModifier), 2},
        // As Goto does: a button on the page has the program show another page.
        {"the program", 0, [](Sheet& fixture) { fixture.sheet.SetActivePage(2); }, 2},
        {"a click on a tab", 0,
         [](Sheet& fixture) {
             ui::detail::SheetTabBar* strip = fixture.sheet.tabs()->tabBar();
             QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->tabRect(1).center());
         },
         1},
        {"Shift+Tab into the strip", 1, key(Qt::Key_Backtab), 1},
        {"an arrow on the strip", 1,
         [](Sheet& fixture) {
             fixture.sheet.tabs()->tabBar()->setFocus(Qt::TabFocusReason);
             QTest::keyClick(fixture.sheet.tabs()->tabBar(), Qt::Key_Left);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet fixture(3, {"&Index"}, static_cast<unsigned>(c.from));
        testing_ui::runModal(fixture.sheet, [&] {
            QWidget* window = fixture.sheet.widget();
            QApplication::setActiveWindow(window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            ui::detail::SheetTabBar* strip = fixture.sheet.tabs()->tabBar();
            // The focus starts in the page shown, on its first control.
            ASSERT_EQ(QApplication::focusWidget(), fixture.control(c.from, 400));
            FocusAnnouncements told;
            c.act(fixture);
            EXPECT_EQ(fixture.sheet.GetActiveIndex(), c.to);
            EXPECT_EQ(QApplication::focusWidget(), strip);
            EXPECT_TRUE(told.waitForLast(strip, c.to)) << told.count() << " focus events";

            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(strip);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->text(QAccessible::Name), list->child(c.to)->text(QAccessible::Name));
            ASSERT_NE(list->focusChild(), nullptr);
            EXPECT_EQ(list->indexOfChild(list->focusChild()), c.to);
            EXPECT_TRUE(list->child(c.to)->state().focused);
            fixture.sheet.EndDialog(ui::IDOK);
        });
    }
}

TEST(SheetAccessibility, AChoiceMadeWhileTheFocusIsOutsideThePagesLeavesTheFocusAndTellsOfNone)
{
    Sheet fixture(3, {"&Index"});
    testing_ui::runModal(fixture.sheet, [&] {
        QWidget* window = fixture.sheet.widget();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget* close = fixture.sheet.GetDlgItem(ui::IDOK)->widget();
        close->setFocus(Qt::TabFocusReason);
        FocusAnnouncements told;
        ui::detail::SheetTabBar* strip = fixture.sheet.tabs()->tabBar();
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->tabRect(2).center());
        QTest::qWait(20);
        EXPECT_EQ(fixture.sheet.GetActiveIndex(), 2);
        EXPECT_EQ(QApplication::focusWidget(), close);
        EXPECT_EQ(told.count(), 0U);
        // The strip is named after the chosen tab, without its mnemonic marker.
        ASSERT_TRUE(fixture.sheet.SetActivePage(0));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(strip)->text(QAccessible::Name), QStringLiteral("Index"));
        fixture.sheet.EndDialog(ui::IDOK);
    });
}

TEST(SheetKeys, PageKeysTurnPagesRoundTheEndsWhereverTheFocusIs)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int from;
        int to;
    };
    const Case cases[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 0, 1},
        {"Ctrl+Tab at the end", Qt::Key_Tab, Qt::ControlModifier, 2, 0},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1, 0},
        {"Ctrl+Shift+Tab at the start", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0, 2},
        {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, 0, 1},
        {"Ctrl+PgDn at the end", Qt::Key_PageDown, Qt::ControlModifier, 2, 0},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, 2, 1},
        {"Ctrl+PgUp at the start", Qt::Key_PageUp, Qt::ControlModifier, 0, 2},
        {"PgDn alone", Qt::Key_PageDown, Qt::NoModifier, 1, 1},
        {"Tab alone", Qt::Key_Tab, Qt::NoModifier, 1, 1},
    };
    for (const Case& c : cases) {
        for (const int focusId : {400, 401, 0}) { // the tree, the edit, the Close button
            SCOPED_TRACE(std::string(c.name) + " from control " + std::to_string(focusId));
            Sheet fixture(3, {}, static_cast<unsigned>(c.from));
            testing_ui::runModal(fixture.sheet, [&] {
                QWidget* focus =
                    focusId != 0 ? fixture.control(c.from, focusId) : fixture.sheet.GetDlgItem(ui::IDOK)->widget();
                focus->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(focus, c.key, c.modifiers);
                EXPECT_EQ(fixture.sheet.GetActiveIndex(), c.to);
                ui::PropertyPage* shown = fixture.sheet.GetActivePage();
                ASSERT_NE(shown, nullptr);
                ASSERT_TRUE(shown->hasWindow());
                EXPECT_TRUE(shown->widget()->isVisible());
                if (c.to != c.from) {
                    EXPECT_FALSE(fixture.pages[static_cast<std::size_t>(c.from)]->widget()->isVisible());
                    // Focus left in the page that went out of view moves to the tabs.
                    if (focusId != 0)
                        EXPECT_EQ(fixture.sheet.widget()->focusWidget(), fixture.sheet.tabs()->tabBar());
                    else
                        EXPECT_EQ(fixture.sheet.widget()->focusWidget(), focus);
                }
                fixture.sheet.EndDialog(ui::IDOK);
            });
        }
    }
}

TEST(SheetKeys, ASheetOfOnePageKeepsThePageAndTheFocus)
{
    Sheet fixture(1);
    testing_ui::runModal(fixture.sheet, [&] {
        QWidget* edit = fixture.control(0, 401);
        edit->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(edit, Qt::Key_PageDown, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(fixture.sheet.GetActiveIndex(), 0);
        EXPECT_TRUE(fixture.pages[0]->widget()->isVisible());
        EXPECT_EQ(fixture.sheet.widget()->focusWidget(), edit);
        fixture.sheet.EndDialog(ui::IDOK);
    });
}

TEST(SheetKeys, ArrowsOnTheFocusedStripChooseTheNeighbouringTabAndStopAtTheEnds)
{
    Sheet fixture(3);
    testing_ui::runModal(fixture.sheet, [&] {
        ui::detail::SheetTabBar* strip = fixture.sheet.tabs()->tabBar();
        strip->setFocus(Qt::TabFocusReason);
        QTest::keyClick(strip, Qt::Key_Left);
        EXPECT_EQ(fixture.sheet.GetActiveIndex(), 0);
        QTest::keyClick(strip, Qt::Key_Right);
        EXPECT_EQ(fixture.sheet.GetActiveIndex(), 1);
        QTest::keyClick(strip, Qt::Key_Right);
        QTest::keyClick(strip, Qt::Key_Right);
        EXPECT_EQ(fixture.sheet.GetActiveIndex(), 2);
        EXPECT_TRUE(fixture.pages[2]->hasWindow());
        QTest::keyClick(strip, Qt::Key_Left);
        EXPECT_EQ(fixture.sheet.GetActiveIndex(), 1);
        fixture.sheet.EndDialog(ui::IDOK);
    });
}

TEST(SheetTabs, AMnemonicChoosesItsTabAndAClickChoosesTheTabUnderIt)
{
    Sheet fixture(3, {"", "", "&Index"});
    testing_ui::runModal(fixture.sheet, [&] {
        QWidget* window = fixture.sheet.widget();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(fixture.control(0, 401), Qt::Key_I, Qt::AltModifier);
        EXPECT_EQ(fixture.sheet.GetActiveIndex(), 2);

        ui::detail::SheetTabBar* strip = fixture.sheet.tabs()->tabBar();
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->tabRect(1).center());
        EXPECT_EQ(fixture.sheet.GetActiveIndex(), 1);
        EXPECT_TRUE(fixture.pages[1]->widget()->isVisible());
        fixture.sheet.EndDialog(ui::IDOK);
    });
}

TEST(SheetTabs, ManyTabsStayInOneRowThatItsArrowsScroll)
{
    Sheet fixture(400);
    testing_ui::runModal(fixture.sheet, [&] {
        ui::detail::SheetTabBar* strip = fixture.sheet.tabs()->tabBar();
        // One row: every tab at the same height, each after the one before.
        EXPECT_EQ(strip->count(), 400);
        EXPECT_EQ(strip->tabRect(399).top(), strip->tabRect(0).top());
        EXPECT_EQ(strip->tabRect(1).left(), strip->tabRect(0).right() + 1);
        EXPECT_EQ(strip->tabText(7), QStringLiteral("0:7:0"));
        QToolButton* left = strip->leftArrow();
        QToolButton* right = strip->rightArrow();
        ASSERT_TRUE(right->isVisible());
        EXPECT_FALSE(left->isEnabled());
        EXPECT_TRUE(strip->isTabInView(0));
        EXPECT_FALSE(strip->isTabInView(399));

        // An arrow moves the row and chooses nothing; each step shows one more tab whole.
        int lastShown = 0;
        while (strip->isTabInView(lastShown + 1))
            ++lastShown;
        QTest::mouseClick(right, Qt::LeftButton);
        EXPECT_GT(strip->scrollOffset(), 0);
        EXPECT_TRUE(strip->isTabInView(lastShown + 1));
        EXPECT_TRUE(left->isEnabled());
        EXPECT_EQ(fixture.sheet.GetActiveIndex(), 0);
        QTest::mouseClick(left, Qt::LeftButton);
        EXPECT_EQ(strip->scrollOffset(), 0);

        // A chosen page's tab is brought into view; only shown pages have windows.
        ASSERT_TRUE(fixture.sheet.SetActivePage(399));
        EXPECT_TRUE(strip->isTabInView(399));
        EXPECT_FALSE(right->isEnabled());
        int windows = 0;
        for (const auto& page : fixture.pages)
            windows += page->hasWindow() ? 1 : 0;
        EXPECT_EQ(windows, 2);
        fixture.sheet.EndDialog(ui::IDOK);
    });
}

TEST(SheetTabs, RightToLeftTheStripIsMirrored)
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    Sheet fixture(400);
    testing_ui::runModal(fixture.sheet, [&] {
        ui::detail::SheetTabBar* strip = fixture.sheet.tabs()->tabBar();
        ASSERT_TRUE(strip->isRightToLeft());
        // The row starts at the right: each tab stands to the left of the one before.
        EXPECT_EQ(strip->tabRect(0).right(), strip->width() - 1);
        EXPECT_EQ(strip->tabRect(1).right(), strip->tabRect(0).left() - 1);
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->tabRect(2).center());
        EXPECT_EQ(fixture.sheet.GetActiveIndex(), 2);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(strip);
        EXPECT_EQ(list->child(0)->rect(),
                  QRect(strip->mapToGlobal(strip->tabRect(0).topLeft()), strip->tabRect(0).size()));
        EXPECT_EQ(list->childAt(list->child(1)->rect().center().x(), list->child(1)->rect().center().y()),
                  list->child(1));

        // The arrows stand at the left end; the one towards the later tabs points left.
        QToolButton* towardsStart = strip->leftArrow();
        QToolButton* towardsEnd = strip->rightArrow();
        ASSERT_TRUE(towardsEnd->isVisible());
        EXPECT_EQ(towardsEnd->x(), 0);
        EXPECT_EQ(towardsStart->x(), towardsEnd->geometry().right() + 1);
        EXPECT_EQ(towardsEnd->arrowType(), Qt::LeftArrow);
        EXPECT_EQ(towardsStart->arrowType(), Qt::RightArrow);
        // The tabs are cut where the arrows begin.
        int lastShown = 0;
        while (strip->isTabInView(lastShown + 1))
            ++lastShown;
        EXPECT_GE(strip->tabRect(lastShown).left(), towardsStart->geometry().right() + 1);
        QTest::mouseClick(towardsEnd, Qt::LeftButton);
        EXPECT_TRUE(strip->isTabInView(lastShown + 1));
        EXPECT_GE(strip->tabRect(lastShown + 1).left(), towardsStart->geometry().right() + 1);
        fixture.sheet.EndDialog(ui::IDOK);
    });
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST(SheetTabs, APageAddedOrRemovedWhileTheSheetIsUpTakesItsTabAlong)
{
    Sheet fixture(4);
    testing_ui::runModal(fixture.sheet, [&] {
        ASSERT_TRUE(fixture.sheet.SetActivePage(2));
        ui::PropertyPage* second = fixture.pages[1].get();
        fixture.sheet.RemovePage(second);
        EXPECT_EQ(fixture.sheet.GetPageCount(), 3);
        EXPECT_EQ(fixture.sheet.GetPageIndex(second), -1);
        EXPECT_EQ(fixture.sheet.GetPageIndex(fixture.pages[3].get()), 2);
        EXPECT_EQ(fixture.sheet.tabs()->count(), 3);
        EXPECT_EQ(fixture.sheet.tabs()->tabText(1), QStringLiteral("0:2:0"));
        // The shown page stays shown under its new index.
        EXPECT_EQ(fixture.sheet.GetActivePage(), fixture.pages[2].get());

        fixture.sheet.RemovePage(fixture.pages[2].get()); // the shown one: its right neighbour follows
        EXPECT_EQ(fixture.sheet.GetActivePage(), fixture.pages[3].get());
        EXPECT_TRUE(fixture.pages[3]->widget()->isVisible());
        EXPECT_FALSE(fixture.pages[2]->hasWindow());

        // A page added while the sheet is up gets its tab at the end.
        ui::PropertyPage late(kPage);
        late.SetTitle("late");
        fixture.sheet.AddPage(&late);
        EXPECT_EQ(fixture.sheet.tabs()->count(), 3);
        EXPECT_EQ(fixture.sheet.tabs()->tabText(2), QStringLiteral("late"));
        ASSERT_TRUE(fixture.sheet.SetActivePage(&late));
        EXPECT_TRUE(late.widget()->isVisible());
        fixture.sheet.RemovePage(&late);
        EXPECT_EQ(fixture.sheet.tabs()->count(), 2);
        fixture.sheet.EndDialog(ui::IDOK);
    });
    EXPECT_EQ(fixture.sheet.GetPageCount(), 2);
}

TEST(SheetTabs, AssistiveTechnologyReadsAPageTabListWithTheChosenTabSelected)
{
    Sheet fixture(300, {"&Index"});
    testing_ui::runModal(fixture.sheet, [&] {
        ASSERT_TRUE(fixture.sheet.SetActivePage(250));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(fixture.sheet.tabs()->tabBar());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->role(), QAccessible::PageTabList);
        QStringList names;
        std::vector<int> selected;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* child = list->child(i);
            ASSERT_NE(child, nullptr) << i;
            if (child->role() != QAccessible::PageTab)
                continue;
            EXPECT_EQ(list->indexOfChild(child), i);
            EXPECT_EQ(child->parent(), list);
            names << child->text(QAccessible::Name);
            if (child->state().selected)
                selected.push_back(i);
        }
        ASSERT_EQ(names.size(), 300);
        EXPECT_EQ(names[0], QStringLiteral("Index"));
        EXPECT_EQ(names[299], QStringLiteral("0:299:0"));
        EXPECT_EQ(selected, std::vector<int>{250});
        EXPECT_TRUE(list->child(0)->state().invisible); // scrolled out of view

        // Pressing a tab chooses its page.
        QAccessibleActionInterface* press = list->child(3)->actionInterface();
        ASSERT_NE(press, nullptr);
        press->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(fixture.sheet.GetActiveIndex(), 3);
        EXPECT_TRUE(list->child(3)->state().selected);
        EXPECT_FALSE(list->child(250)->state().selected);
        fixture.sheet.EndDialog(ui::IDOK);
    });
}

} // namespace
