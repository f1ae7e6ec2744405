// SPDX-License-Identifier: GPL-2.0-or-later
// The string-table combo box on a real drop-down combo box: loading tables, the item data it
// keeps, what assistive technology reads, and the size it takes each time its list drops.

#include "browser/format_table.h"
#include "browser/id_combo.h"

#include "tests/browser/dialog_runner.h"

#include "res/string_table.h"
#include "ui/dialog.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace res;

// As the device page's format selector, but taller than any size the tests expect, so that a
// resize shows.
const ControlTemplate kControls[] = {
    {ControlClass::Static, kStaticId, "Format:", 5, 7, 30, 8, WS_CHILD | WS_VISIBLE},
    {ControlClass::ComboBox, 1027, "", 40, 5, 60, 100, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN},
};
const DialogTemplate kDialog = {9403, "", "MS Sans Serif", 8, 0, 0, 110, 110, WS_POPUP | WS_CAPTION, kControls};

class ComboDialog : public ui::Dialog {
public:
    ComboDialog() : Dialog(kDialog) { MapCommand(1027, ui::CBN_DROPDOWN, &ComboDialog::OnDropdownSeen); }

    CIDCombo formats;
    int dropdownsSeen = 0;

protected:
    void DoDataExchange(ui::DataExchange& dx) override
    {
        Dialog::DoDataExchange(dx);
        dx.Bind(1027, formats);
    }

private:
    void OnDropdownSeen() { ++dropdownsSeen; }
};

struct Item {
    std::string text;
    ui::DWORD_PTR data;
    friend bool operator==(const Item&, const Item&) = default;
};

std::vector<Item> itemsOf(const ui::ComboBox& combo)
{
    std::vector<Item> items;
    for (int i = 0; i < combo.GetCount(); ++i)
        items.push_back({combo.GetLBText(i), combo.GetItemData(i)});
    return items;
}

const std::vector<Item> kFormats = {{"Hex Bytes", 0},       {"Hex Words", 1},         {"Hex DWords", 2},
                                    {"Decimal Bytes", 3},   {"Decimal Words", 4},     {"Decimal DWords", 5},
                                    {"ANSI Characters", 6}, {"Unicode Characters", 7}};

TEST(CIDCombo, LoadsATableInOrderWithEachEntrysData)
{
    const IDData empty[] = {{0, 9}, {200, 0}, {0, 0}};
    const struct {
        const char* name;
        const IDData* table;
        std::optional<unsigned> removedString;
        std::size_t expected;
    } cases[] = {
        {"format table", formatTable, std::nullopt, 8},
        {"string 203 missing", formatTable, 203u, 3},
        {"string 200 missing", formatTable, 200u, 0},
        {"empty table", empty, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ScopedStringOverride> removed;
        if (c.removedString)
            removed.emplace(*c.removedString, std::nullopt);
        ComboDialog dialog;
        browser_test::runWhileUp(dialog, [&] {
            dialog.formats.Load(c.table);
            EXPECT_EQ(itemsOf(dialog.formats), std::vector<Item>(kFormats.begin(), kFormats.begin() + c.expected));
            EXPECT_EQ(dialog.formats.GetCurSel(), ui::CB_ERR); // loading selects nothing
        });
    }
}

TEST(CIDCombo, AddIDStringGivesTheNewIndexOrMinusOne)
{
    ComboDialog dialog;
    browser_test::runWhileUp(dialog, [&] {
        EXPECT_EQ(dialog.formats.AddIDString({206, 6}), 0);
        EXPECT_EQ(dialog.formats.AddIDString({9999, 1}), -1);
        EXPECT_EQ(dialog.formats.AddIDString({200, 42}), 1);
        const std::vector<Item> expected{{"ANSI Characters", 6}, {"Hex Bytes", 42}};
        EXPECT_EQ(itemsOf(dialog.formats), expected);
    });
}

TEST(CIDCombo, AssistiveTechnologyReadsTheChosenFormat)
{
    ComboDialog dialog;
    browser_test::runWhileUp(dialog, [&] {
        dialog.formats.Load(formatTable);
        dialog.formats.SetCurSel(6);
        QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(dialog.formats.widget());
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->text(QAccessible::Value).toStdString(), "ANSI Characters");
        EXPECT_EQ(dialog.formats.GetItemData(dialog.formats.GetCurSel()), 6u);
    });
}

TEST(CIDCombo, DroppingMakesRoomForTheItemsKeepingWidthAndPlace)
{
    enum class Drop { ByProgram, ByKey };
    const struct {
        int items;
        Drop drop;
    } cases[] = {{0, Drop::ByProgram}, {1, Drop::ByProgram}, {2, Drop::ByProgram},
                 {8, Drop::ByProgram}, {3, Drop::ByKey},     {8, Drop::ByKey}};
    ComboDialog dialog;
    browser_test::runWhileUp(dialog, [&] {
        QApplication::setActiveWindow(dialog.widget());
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.items << " items" << (c.drop == Drop::ByKey ? ", by key" : ""));
            dialog.formats.ResetContent();
            for (int i = 0; i < c.items; ++i)
                ASSERT_EQ(dialog.formats.AddIDString(formatTable[i]), i);
            const ui::Rect before = dialog.formats.GetDroppedControlRect();
            if (c.drop == Drop::ByKey) {
                dialog.formats.SetFocus();
                QTest::keyClick(dialog.formats.widget(), Qt::Key_F4);
            } else {
                dialog.formats.ShowDropDown(ui::TRUE);
            }
            // Qt shows no list for an empty combo box, but the control is sized all the same.
            if (c.items > 0) {
                EXPECT_TRUE(dialog.formats.GetDroppedState());
            }
            const ui::Rect after = dialog.formats.GetDroppedControlRect();
            const int itemHeight = dialog.formats.GetItemHeight(0);
            EXPECT_EQ(after.Height(), (std::max(c.items, 2) + 2) * itemHeight);
            EXPECT_EQ(after.left, before.left);
            EXPECT_EQ(after.top, before.top);
            EXPECT_EQ(after.Width(), before.Width());
            dialog.formats.ShowDropDown(ui::FALSE);
        }
        // The control takes its own drop-down notification; its dialog never sees it.
        EXPECT_EQ(dialog.dropdownsSeen, 0);
    });
}

} // namespace
