// SPDX-License-Identifier: GPL-2.0-or-later
// The property sheet and its pages: windows created when first shown, initialised once,
// destroyed with the sheet with each page's last hook run once; pages that delete themselves
// leave the sheet; the sheet's buttons; run-time class tests.

#include "modal_runner.h"

#include "ui/property_sheet.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using res::ControlClass;
using namespace res;

const ControlTemplate kControls[] = {
    {ControlClass::Static, -1, "A page", 5, 5, 80, 8, WS_CHILD | WS_VISIBLE | SS_LEFT},
    {ControlClass::Edit, 300, "", 5, 20, 80, 12, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_READONLY},
};
const DialogTemplate kPage = {9005, "Template caption",    "MS Sans Serif", 8, 0, 0, 120,
                              60,   WS_CHILD | DS_SETFONT, kControls};

// What happened to each page, kept outside the pages since pages may delete themselves.
struct Journal {
    std::map<std::string, int> inits;
    std::map<std::string, int> destroys;
    std::map<std::string, int> lastHooks;
    std::map<std::string, int> deleted;
};

class JournalPage : public ui::PropertyPage {
public:
    JournalPage(Journal& journal, std::string name, bool deletesItself)
        : PropertyPage(kPage), m_journal(journal), m_name(std::move(name)), m_deletesItself(deletesItself)
    {
        SetTitle(m_name.c_str());
    }
    ~JournalPage() override { ++m_journal.deleted[m_name]; }

    static const ui::RuntimeClass runtimeClass;
    const ui::RuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    ui::BOOL OnInitDialog() override
    {
        PropertyPage::OnInitDialog();
        ++m_journal.inits[m_name];
        return ui::TRUE;
    }

protected:
    void OnDestroy() override { ++m_journal.destroys[m_name]; }
    void PostNcDestroy() override
    {
        ++m_journal.lastHooks[m_name];
        if (m_deletesItself)
            delete this;
    }

private:
    Journal& m_journal;
    std::string m_name;
    bool m_deletesItself;
};

ui::Window* createJournalPage()
{
    static Journal unused;
    return new JournalPage(unused, "made", false);
}

const ui::RuntimeClass JournalPage::runtimeClass{"JournalPage", &ui::PropertyPage::runtimeClass, &createJournalPage};

TEST(PropertySheet, PagesGetTheirWindowWhenFirstShownAndInitialiseOnce)
{
    Journal journal;
    ui::PropertySheet sheet("Slotweave");
    JournalPage first(journal, "first", false);
    auto* second = new JournalPage(journal, "second", true);
    auto* third = new JournalPage(journal, "third", true);
    auto* neverShown = new JournalPage(journal, "never", true);
    for (ui::PropertyPage* page : std::vector<ui::PropertyPage*>{&first, second, third, neverShown})
        sheet.AddPage(page);
    EXPECT_EQ(sheet.GetPageCount(), 4);

    testing_ui::runModal(sheet, [&] {
        // The sheet opens on its first page; no other page has a window yet.
        EXPECT_EQ(journal.inits, (std::map<std::string, int>{{"first", 1}}));
        EXPECT_TRUE(first.hasWindow());
        EXPECT_FALSE(second->hasWindow());
        EXPECT_EQ(sheet.GetActiveIndex(), 0);

        EXPECT_EQ(sheet.SetActivePage(1), ui::TRUE);
        sheet.tabs()->setCurrentIndex(2); // as a click on the tab does
        sheet.SetActivePage(0);
        sheet.SetActivePage(1);
        EXPECT_EQ(sheet.SetActivePage(9), ui::FALSE);
        EXPECT_EQ(sheet.GetActivePage(), second);
        EXPECT_TRUE(second->widget()->isVisible());
        EXPECT_FALSE(first.widget()->isVisible());
        EXPECT_FALSE(neverShown->hasWindow());
        EXPECT_EQ(journal.inits, (std::map<std::string, int>{{"first", 1}, {"second", 1}, {"third", 1}}));
        sheet.EndDialog(ui::IDOK);
    });

    // Every page window went with the sheet, each with its hooks once; the pages that deleted
    // themselves left the sheet, which now holds the two pages still alive.
    const std::map<std::string, int> once{{"first", 1}, {"second", 1}, {"third", 1}};
    EXPECT_EQ(journal.destroys, once);
    EXPECT_EQ(journal.lastHooks, once);
    EXPECT_EQ(journal.deleted, (std::map<std::string, int>{{"second", 1}, {"third", 1}}));
    EXPECT_FALSE(first.hasWindow());
    ASSERT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetPage(0), &first);
    EXPECT_EQ(sheet.GetPage(1), neverShown);
    delete neverShown; // the owner releases the page that was never shown
    EXPECT_EQ(sheet.GetPageCount(), 1);
    EXPECT_EQ(journal.deleted["never"], 1);
}

TEST(PropertySheet, TabsShowThePagesTitlesAndButtonsCanBeHiddenAndRenamed)
{
    Journal journal;
    ui::PropertySheet sheet(102); // caption string 102, "Slotweave"
    JournalPage own(journal, "0:7:1", false);
    ui::PropertyPage byString(kPage, 116); // "&Index"
    ui::PropertyPage byTemplate(kPage);
    sheet.AddPage(&own);
    sheet.AddPage(&byString);
    sheet.AddPage(&byTemplate);
    sheet.AddPage(&own); // already in the sheet
    EXPECT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(own.GetFlags() & ui::PSP_USETITLE, ui::PSP_USETITLE);

    const int result = testing_ui::runModal(sheet, [&] {
        EXPECT_EQ(sheet.GetWindowText(), "Slotweave");
        ui::detail::SheetTabs* tabs = sheet.tabs();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->count(), 3);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("0:7:1"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("&Index"));
        EXPECT_EQ(tabs->tabText(2), QStringLiteral("Template caption"));

        for (const int id : {ui::IDOK, ui::IDCANCEL, ui::ID_APPLY_NOW})
            ASSERT_NE(sheet.GetDlgItem(id), nullptr) << id;
        sheet.GetDlgItem(ui::IDCANCEL)->ShowWindow(ui::SW_HIDE);
        sheet.GetDlgItem(ui::ID_APPLY_NOW)->ShowWindow(ui::SW_HIDE);
        sheet.SetDlgItemText(ui::IDOK, "&Close");
        QStringList shown;
        for (QPushButton* button : sheet.widget()->findChildren<QPushButton*>())
            if (button->isVisible())
                shown << button->text();
        EXPECT_EQ(shown, QStringList{QStringLiteral("&Close")});
        // Hidden, not removed.
        EXPECT_NE(sheet.GetDlgItem(ui::IDCANCEL), nullptr);
        EXPECT_NE(sheet.GetSystemMenu(), nullptr);
        QTest::mouseClick(sheet.GetDlgItem(ui::IDOK)->widget(), Qt::LeftButton);
    });
    EXPECT_EQ(result, ui::IDOK);
}

TEST(PropertySheet, EscapeAndTheCloseBoxEndTheSheetWithCancelEvenWithCancelHidden)
{
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Escape");
        ui::PropertySheet sheet("Slotweave");
        ui::PropertyPage page(kPage);
        sheet.AddPage(&page);
        const int result = testing_ui::runModal(sheet, [&] {
            sheet.GetDlgItem(ui::IDCANCEL)->ShowWindow(ui::SW_HIDE);
            if (closeBox)
                sheet.widget()->close();
            else
                QTest::keyClick(page.GetDlgItem(300)->widget(), Qt::Key_Escape);
        });
        EXPECT_EQ(result, ui::IDCANCEL);
        EXPECT_FALSE(page.hasWindow());
    }
}

TEST(RuntimeClass, TellsPagesApartByNameAndBaseAndCreatesFromTheInformation)
{
    Journal journal;
    JournalPage journalPage(journal, "page", false);
    ui::PropertyPage plainPage(kPage);
    const ui::Window& asWindow = journalPage;
    EXPECT_TRUE(asWindow.IsKindOf("JournalPage"));
    EXPECT_TRUE(asWindow.IsKindOf(&ui::PropertyPage::runtimeClass));
    EXPECT_TRUE(asWindow.IsKindOf("Dialog"));
    EXPECT_FALSE(asWindow.IsKindOf("PropertySheet"));
    EXPECT_FALSE(plainPage.IsKindOf("JournalPage"));
    EXPECT_STREQ(plainPage.GetRuntimeClass()->className, "PropertyPage");

    std::unique_ptr<ui::Window> made(JournalPage::runtimeClass.CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf("JournalPage"));
    EXPECT_EQ(ui::PropertyPage::runtimeClass.CreateObject(), nullptr);
}

} // namespace

namespace {

TEST(PropertySheet, ATabIsMeasuredAgainWhenItsTextOrTheFontChanges)
{
    ui::PropertySheet sheet("Slotweave");
    std::vector<std::unique_ptr<ui::PropertyPage>> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(std::make_unique<ui::PropertyPage>(kPage));
        pages.back()->SetTitle("0:1:0");
        sheet.AddPage(pages.back().get());
    }
    testing_ui::runModal(sheet, [&] {
        ui::detail::SheetTabBar* bar = sheet.tabs()->tabBar();
        const int narrow = bar->tabRect(1).width();
        EXPECT_EQ(bar->tabRect(0).width(), narrow);
        sheet.tabs()->setTabText(1, QStringLiteral("a much longer title than before"));
        const int wide = bar->tabRect(1).width();
        EXPECT_GT(wide, narrow);
        EXPECT_EQ(bar->tabRect(2).width(), narrow);
        QFont bigger = bar->font();
        bigger.setPointSize(bigger.pointSize() * 2);
        bar->setFont(bigger);
        EXPECT_GT(bar->tabRect(2).width(), narrow);
        EXPECT_GT(bar->tabRect(1).width(), wide);
        sheet.EndDialog(ui::IDOK);
    });
}

} // namespace
