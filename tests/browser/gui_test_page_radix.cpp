// SPDX-License-Identifier: GPL-2.0-or-later
// The device page's radix buttons on real widgets: radio buttons to assistive technology, and
// every way of choosing one (mouse, keyboard, mnemonic, accessibility action) clears the other
// and redisplays the fields in the chosen radix.

#include "browser/device_page.h"

#include "tests/browser/dialog_runner.h"
#include "tests/browser/test_device_fields_records.h"

#include "ui/button.h"
#include "ui/property_sheet.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using browser_test::makeRecord;
using browser_test::runWhileUp;

constexpr int kHex = 1031;
constexpr int kDecimal = 1032;

QAccessibleInterface* accessibleOf(PCIData& page, int id)
{
    return QAccessible::queryAccessibleInterface(page.GetDlgItem(id)->widget());
}

void accessibleAction(PCIData& page, int id, const QString& action)
{
    QAccessibleInterface* face = accessibleOf(page, id);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->actionInterface(), nullptr);
    ASSERT_TRUE(face->actionInterface()->actionNames().contains(action));
    face->actionInterface()->doAction(action);
}

// One way of choosing the button `id` while `other` is the checked one.
struct Way {
    const char* what;
    std::function<void(PCIData& page, int id, int other)> choose;
};

const Way kWays[] = {
    {"mouse", [](PCIData& page, int id, int) { QTest::mouseClick(page.GetDlgItem(id)->widget(), Qt::LeftButton); }},
    {"space",
     [](PCIData& page, int id, int) {
         page.GetDlgItem(id)->SetFocus();
         QTest::keyClick(page.GetDlgItem(id)->widget(), Qt::Key_Space);
     }},
    {"arrow key",
     [](PCIData& page, int id, int other) {
         page.GetDlgItem(other)->SetFocus();
         QTest::keyClick(page.GetDlgItem(other)->widget(), id == kDecimal ? Qt::Key_Down : Qt::Key_Up);
     }},
    {"mnemonic",
     [](PCIData& page, int id, int) {
         page.GetDlgItem(1001)->SetFocus();
         QTest::keyClick(QApplication::focusWidget(), id == kDecimal ? Qt::Key_D : Qt::Key_H, Qt::AltModifier);
     }},
    {"press action",
     [](PCIData& page, int id, int) { accessibleAction(page, id, QAccessibleActionInterface::pressAction()); }},
    {"toggle action",
     [](PCIData& page, int id, int) { accessibleAction(page, id, QAccessibleActionInterface::toggleAction()); }},
};

int checkOf(PCIData& page, int id)
{
    return dynamic_cast<ui::Button*>(page.GetDlgItem(id))->GetCheck();
}

TEST(PageRadix, AssistiveTechnologySeesRadioButtonsWithTheirCheck)
{
    ui::PropertySheet sheet("Slotweave");
    auto* page = new PCIData("page");
    page->m_record = makeRecord(0x8086, 0x1229);
    sheet.AddPage(page);
    runWhileUp(sheet, [&] {
        for (const int id : {kHex, kDecimal}) {
            SCOPED_TRACE(id);
            QAccessibleInterface* face = accessibleOf(*page, id);
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->role(), QAccessible::RadioButton);
            EXPECT_TRUE(face->state().checkable);
            EXPECT_EQ(face->state().checked != 0, id == kHex);
        }
        EXPECT_EQ(accessibleOf(*page, kDecimal)->text(QAccessible::Name), QStringLiteral("Decimal"));
    });
}

TEST(PageRadix, EveryWayOfChoosingARadixClearsTheOtherAndRedisplays)
{
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.what);
        ui::PropertySheet sheet("Slotweave");
        auto* page = new PCIData("page");
        page->m_record = makeRecord(0x8086, 0x1229);
        sheet.AddPage(page);
        runWhileUp(sheet, [&] {
            QApplication::setActiveWindow(sheet.widget());
            struct Step {
                int id;
                int other;
                const char* vendorId;
            };
            for (const Step& step : {Step{kDecimal, kHex, "32902"}, Step{kHex, kDecimal, "8086"}}) {
                SCOPED_TRACE(step.id);
                way.choose(*page, step.id, step.other);
                // A mnemonic clicks the button a moment later, as a pressed key would show.
                EXPECT_TRUE(QTest::qWaitFor([&] { return page->GetDlgItemText(1001) == step.vendorId; }, 2000))
                    << page->GetDlgItemText(1001);
                EXPECT_EQ(checkOf(*page, step.id), ui::BST_CHECKED);
                EXPECT_EQ(checkOf(*page, step.other), ui::BST_UNCHECKED);
                EXPECT_TRUE(accessibleOf(*page, step.id)->state().checked);
                EXPECT_FALSE(accessibleOf(*page, step.other)->state().checked);
            }
        });
    }
}

TEST(PageRadix, TabEntersTheRadixGroupAtTheCheckedButton)
{
    ui::PropertySheet sheet("Slotweave");
    auto* page = new PCIData("page");
    page->m_record = makeRecord(0x8086, 0x1229);
    sheet.AddPage(page);
    runWhileUp(sheet, [&] {
        QApplication::setActiveWindow(sheet.widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.widget()));
        QTest::mouseClick(page->GetDlgItem(kDecimal)->widget(), Qt::LeftButton);
        ASSERT_EQ(checkOf(*page, kDecimal), ui::BST_CHECKED);
        // The dump list comes before the group in the Tab order, the vendor name after it.
        QWidget* dump = page->GetDlgItem(1026)->widget();
        dump->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(dump, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), page->GetDlgItem(kDecimal)->widget());
        QWidget* vendorName = page->GetDlgItem(1033)->widget();
        vendorName->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(vendorName, Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), page->GetDlgItem(kDecimal)->widget());
    });
}

} // namespace
