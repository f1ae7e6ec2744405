// SPDX-License-Identifier: GPL-2.0-or-later
// The browser sheet made larger than its template on real widgets: the index tree and the dump
// list take the room, every other control keeps its size (the index page's right column moving
// with the tree's edge), the sheet opens at its template's size and never gets smaller; on a
// screen too small for it the sheet fits the screen and its pages scroll (CTest runs these on
// such a screen too, SheetGrowth.OnASmallScreen).

#include "browser/browser_sheet.h"
#include "browser/details_view.h"
#include "browser/device_page.h"
#include "browser/index_page.h"

#include "tests/browser/dialog_runner.h"
#include "tests/browser/test_device_fields_records.h"

#include "ui/property_sheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using browser_test::makeRecord;
using browser_test::runWhileUp;

constexpr int kIndexTree = 1040;
constexpr int kDumpList = 1026;

// The browser as the run builds it: the index and two functions' pages.
class GrowingSheet {
public:
    GrowingSheet() : m_sheet(102)
    {
        m_sheet.AddPage(&m_index);
        for (const cfgsnap::ScanRecord& record : {makeRecord(0x8086, 0x1229, 0, cfgsnap::MakeSlotNumber(7, 1)),
                                                  makeRecord(0x10ec, 0x8168, 2, cfgsnap::MakeSlotNumber(0, 0))}) {
            auto* page = new PCIData("page");
            page->m_record = record;
            m_sheet.AddPage(page);
        }
    }
    ~GrowingSheet() { ReleaseUnshownDevicePages(m_sheet); }

    CSlotweaveDlg& sheet() { return m_sheet; }
    CIndex& index() { return m_index; }
    PCIData& device() { return *dynamic_cast<PCIData*>(m_sheet.GetPage(1)); }
    QWidget* window() { return m_sheet.widget(); }
    QScrollArea* pageArea() { return window()->findChild<QScrollArea*>("sheetPageArea"); }
    // Whether the page area shows the pages whole, as on a screen with room for the sheet.
    bool showsThePagesWhole()
    {
        const QSize room = m_sheet.tabs()->minimumSize();
        const QSize shown = pageArea()->viewport()->size();
        return shown.width() >= room.width() && shown.height() >= room.height();
    }

private:
    CIndex m_index;
    CSlotweaveDlg m_sheet;
};

// Every control of a page, in template order, by its object name ("control1040"; labels
// without an id share "control-1") and where it stands in the page.
std::vector<std::pair<std::string, QRect>> controlPlaces(ui::Dialog& page)
{
    std::vector<std::pair<std::string, QRect>> places;
    for (QObject* child : page.widget()->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control != nullptr && control->objectName().startsWith(QLatin1String("control")))
            places.emplace_back(control->objectName().toStdString(), control->geometry());
    }
    return places;
}

void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

TEST(SheetGrowth, OpensAtItsTemplatesSizeAndNeverGetsSmaller)
{
    GrowingSheet fixture;
    runWhileUp(fixture.sheet(), [&] {
        QWidget* window = fixture.window();
        const QSize opening = window->size();
        const QSize pageRoom = fixture.sheet().tabs()->minimumSize();
        if (!fixture.showsThePagesWhole())
            GTEST_SKIP() << "the screen is too small for the sheet";
        EXPECT_EQ(window->minimumSize(), opening);
        // The page area is exactly the pages' room: nothing scrolls, nothing is left over.
        EXPECT_EQ(fixture.sheet().tabs()->size(), pageRoom);
        EXPECT_FALSE(fixture.pageArea()->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(fixture.pageArea()->verticalScrollBar()->isVisible());
        // The index page stands at its template's size.
        const res::DialogTemplate* layout = fixture.index().dialogTemplate();
        const ui::BaseUnits base = fixture.index().baseUnits();
        EXPECT_EQ(fixture.index().widget()->size(),
                  QSize(ui::horizontalPixels(layout->cx, base), ui::verticalPixels(layout->cy, base)));

        window->resize(opening - QSize(40, 30));
        settle();
        EXPECT_EQ(window->size(), opening) << "the sheet was made smaller than its template";
    });
}

TEST(SheetGrowth, TheTreeAndTheDumpListTakeTheRoomAndEveryOtherControlKeepsItsSize)
{
    GrowingSheet fixture;
    runWhileUp(fixture.sheet(), [&] {
        QWidget* window = fixture.window();
        if (!fixture.showsThePagesWhole())
            GTEST_SKIP() << "the screen is too small for the sheet";
        // The device page is shown before the sheet grows, the second one only after it.
        ASSERT_TRUE(fixture.sheet().SetActivePage(1));
        ASSERT_TRUE(fixture.sheet().SetActivePage(0));
        settle();
        const auto indexBefore = controlPlaces(fixture.index());
        const auto deviceBefore = controlPlaces(fixture.device());
        QWidget* close = fixture.sheet().GetDlgItem(ui::IDOK)->widget();
        const QRect closeBefore = close->geometry();
        ASSERT_EQ(indexBefore.size(), fixture.index().dialogTemplate()->controls.size());
        ASSERT_EQ(deviceBefore.size(), fixture.device().dialogTemplate()->controls.size());

        const QSize extra(170, 130);
        window->resize(window->size() + extra);
        settle();
        EXPECT_EQ(close->geometry(), closeBefore.translated(extra.width(), extra.height()))
            << "Close keeps to the bottom right corner";
        EXPECT_EQ(fixture.sheet().tabs()->size(), fixture.sheet().tabs()->minimumSize() + extra);

        struct Page {
            const char* name;
            ui::Dialog* page;
            const std::vector<std::pair<std::string, QRect>>* before;
            std::string grows;
            // What every other control does: keep its place, or move right as far as the one that
            // grows.
            bool othersMoveRight;
        };
        auto* second = dynamic_cast<ui::Dialog*>(fixture.sheet().GetPage(2));
        ASSERT_TRUE(fixture.sheet().SetActivePage(2));
        settle();
        const Page pages[] = {
            {"index", &fixture.index(), &indexBefore, "control1040", true},
            {"device page shown before", &fixture.device(), &deviceBefore, "control1026", false},
            // First shown on the grown sheet: against the first one's places before the growth,
            // since both stand on the same template.
            {"device page shown after", second, &deviceBefore, "control1026", false},
        };
        for (const Page& page : pages) {
            SCOPED_TRACE(page.name);
            EXPECT_EQ(page.page->widget()->size(),
                      QSize(ui::horizontalPixels(page.page->dialogTemplate()->cx, page.page->baseUnits()),
                            ui::verticalPixels(page.page->dialogTemplate()->cy, page.page->baseUnits())) +
                          extra);
            const auto after = controlPlaces(*page.page);
            ASSERT_EQ(after.size(), page.before->size());
            int grown = 0;
            for (std::size_t i = 0; i < after.size(); ++i) {
                const auto& [name, was] = (*page.before)[i];
                SCOPED_TRACE(name + " #" + std::to_string(i));
                EXPECT_EQ(after[i].first, name);
                QRect expected = was;
                if (name == page.grows) {
                    expected.setSize(was.size() + extra);
                    ++grown;
                } else if (page.othersMoveRight) {
                    expected.translate(extra.width(), 0);
                }
                EXPECT_EQ(after[i].second, expected);
            }
            EXPECT_EQ(grown, 1);
        }

        // Back to the template's size, everything is where the template puts it.
        window->resize(window->minimumSize());
        settle();
        EXPECT_EQ(controlPlaces(fixture.index()), indexBefore);
        EXPECT_EQ(controlPlaces(fixture.device()), deviceBefore);
        EXPECT_EQ(close->geometry(), closeBefore);
    });
}

TEST(SheetGrowth, AMaximisedSheetGivesTheScreensRoomToTheTree)
{
    GrowingSheet fixture;
    runWhileUp(fixture.sheet(), [&] {
        QWidget* window = fixture.window();
        if (!fixture.showsThePagesWhole())
            GTEST_SKIP() << "the screen is too small for the sheet";
        const QSize tree = fixture.index().GetDlgItem(kIndexTree)->widget()->size();
        fixture.sheet().SendMessage(ui::WM_SYSCOMMAND, ui::SC_MAXIMIZE, 0);
        settle();
        ASSERT_TRUE(window->isMaximized());
        const QSize extra = window->size() - window->minimumSize();
        EXPECT_GT(extra.width(), 0);
        EXPECT_GT(extra.height(), 0);
        EXPECT_EQ(fixture.index().GetDlgItem(kIndexTree)->widget()->size(), tree + extra);
    });
}

// On a screen smaller than the sheet (CTest's SheetGrowth.OnASmallScreen gives one) the sheet fits
// the screen, Close stays in view, and the page area scrolls to every control.
TEST(SheetGrowth, OnAScreenTooSmallTheSheetFitsAndItsPagesScroll)
{
    GrowingSheet fixture;
    runWhileUp(fixture.sheet(), [&] {
        QWidget* window = fixture.window();
        const QRect screen = window->screen()->availableGeometry();
        const QSize room = fixture.sheet().tabs()->minimumSize();
        if (fixture.showsThePagesWhole())
            GTEST_SKIP() << "the screen has room for the whole sheet";
        EXPECT_LE(window->frameGeometry().width(), screen.width());
        EXPECT_LE(window->frameGeometry().height(), screen.height());
        EXPECT_TRUE(screen.contains(window->frameGeometry())) << "the sheet spills off the screen";
        EXPECT_EQ(window->minimumSize(), window->size()) << "as large as the screen allows";
        QWidget* close = fixture.sheet().GetDlgItem(ui::IDOK)->widget();
        EXPECT_TRUE(window->rect().contains(close->geometry())) << "Close stays in view";
        QScrollArea* area = fixture.pageArea();
        settle();
        EXPECT_GT(area->verticalScrollBar()->maximum() + area->horizontalScrollBar()->maximum(), 0)
            << "nothing to scroll";
        EXPECT_EQ(fixture.sheet().tabs()->size(), room) << "the pages keep their template's size";

        // The lowest control of a device page comes into view by scrolling.
        ASSERT_TRUE(fixture.sheet().SetActivePage(1));
        settle();
        QWidget* dump = fixture.device().GetDlgItem(kDumpList)->widget();
        area->ensureWidgetVisible(dump, 0, 0);
        settle();
        const QRect shown(dump->mapTo(area->viewport(), QPoint(0, 0)), dump->size());
        EXPECT_TRUE(area->viewport()->rect().contains(shown));
        EXPECT_EQ(dump->size(), QSize(ui::horizontalPixels(81, fixture.device().baseUnits()),
                                      ui::verticalPixels(26, fixture.device().baseUnits())));
    });
}

// The Details view is a window of its own: its tree takes the room it is given, its buttons keep
// their size, and it opens inside the screen.
TEST(SheetGrowth, TheDetailsViewsTreeTakesItsWindowsRoom)
{
    GrowingSheet fixture;
    runWhileUp(fixture.sheet(), [&] {
        ASSERT_TRUE(fixture.sheet().SetActivePage(1));
        browser::DetailsView* view = browser::OpenDetails(fixture.device());
        ASSERT_NE(view, nullptr);
        settle();
        const QRect screen = view->screen()->availableGeometry();
        EXPECT_LE(view->frameGeometry().width(), screen.width());
        EXPECT_LE(view->frameGeometry().height(), screen.height());
        auto* tree = view->findChild<QTreeWidget*>(browser::DetailsView::kTreeName);
        auto* copyAll = view->findChild<QWidget*>(browser::DetailsView::kCopyAllName);
        auto* close = view->findChild<QWidget*>(browser::DetailsView::kCloseName);
        ASSERT_TRUE(tree && copyAll && close);
        const QSize treeBefore = tree->size();
        const QRect copyBefore = copyAll->geometry();
        const QRect closeBefore = close->geometry();
        const QSize extra(120, 90);
        view->resize(view->size() + extra);
        settle();
        EXPECT_EQ(tree->size(), treeBefore + extra);
        EXPECT_EQ(copyAll->geometry(), copyBefore.translated(extra.width(), extra.height()));
        EXPECT_EQ(close->geometry(), closeBefore.translated(extra.width(), extra.height()));
        view->close();
    });
}
