// SPDX-License-Identifier: GPL-2.0-or-later
// The three controls bound to their controls of the device page's template (102), as the page
// binds them: each takes its control, and works there as on a template of its own.

#include "browser/data_display.h"
#include "browser/format_table.h"
#include "browser/id_combo.h"
#include "browser/numeric_edit.h"

#include "tests/browser/dialog_runner.h"

#include "ui/dialog.h"

#include <QAccessible>
#include <QAccessibleInterface>

#include <gtest/gtest.h>

#include <string>

namespace {

class DevicePageControls : public ui::Dialog {
public:
    DevicePageControls() : Dialog(102) {}

    CNumericEdit vendor;
    CIDCombo formats;
    CDataDisplay dump;
    bool bound = false;

protected:
    void DoDataExchange(ui::DataExchange& dx) override
    {
        Dialog::DoDataExchange(dx);
        bound = dx.Bind(1001, vendor) && dx.Bind(1027, formats) && dx.Bind(1026, dump);
    }
};

std::string accessible(QWidget* widget, QAccessible::Text text, int child = -1)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (face != nullptr && child >= 0)
        face = child < face->childCount() ? face->child(child) : nullptr;
    return face ? face->text(text).toStdString() : "<none>";
}

TEST(DeviceTemplate, TheControlsBindAndShowWhatTheyAreGiven)
{
    DevicePageControls page;
    browser_test::runWhileUp(page, [&] {
        ASSERT_TRUE(page.bound);

        page.vendor.SetValue(0x8086, "%04x");
        EXPECT_EQ(accessible(page.vendor.widget(), QAccessible::Name), "Vendor ID");
        EXPECT_EQ(accessible(page.vendor.widget(), QAccessible::Value), "8086");

        page.formats.Load(formatTable);
        page.formats.SetCurSel(0);
        EXPECT_EQ(page.dump.SetFormat(static_cast<int>(page.formats.GetItemData(page.formats.GetCurSel()))), 0);
        EXPECT_EQ(accessible(page.formats.widget(), QAccessible::Value), "Hex Bytes");

        for (int i = 0; i < 48; ++i)
            page.dump.AddValue(0x03020100u + 0x04040404u * static_cast<unsigned>(i));
        EXPECT_EQ(accessible(page.dump.widget(), QAccessible::Name, 0), "  0:  03  02  01  00");
        EXPECT_EQ(accessible(page.dump.widget(), QAccessible::Name, 47), "188:  bf  be  bd  bc");

        // Eight formats: the dropped control is 10 item heights tall, in its place.
        const ui::Rect before = page.formats.GetWindowRect();
        page.formats.ShowDropDown(ui::TRUE);
        const ui::Rect dropped = page.formats.GetDroppedControlRect();
        EXPECT_EQ(dropped.Height(), 10 * page.formats.GetItemHeight(0));
        EXPECT_EQ(dropped.left, before.left);
        EXPECT_EQ(dropped.top, before.top);
        EXPECT_EQ(dropped.Width(), before.Width());
        page.formats.ShowDropDown(ui::FALSE);
    });
}

} // namespace
