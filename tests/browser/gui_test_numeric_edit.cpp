// SPDX-License-Identifier: GPL-2.0-or-later
// The numeric field on a real read-only edit of a dialog: the texts it shows, and that a value
// shown already is not set again (the edit would report it to the dialog as a change).

#include "browser/numeric_edit.h"

#include "tests/browser/dialog_runner.h"

#include "ui/dialog.h"

#include <QAccessible>
#include <QAccessibleInterface>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace res;

constexpr Style kField = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY;

const ControlTemplate kControls[] = {
    {ControlClass::Static, kStaticId, "Vendor ID:", 5, 7, 40, 8, WS_CHILD | WS_VISIBLE | SS_RIGHT},
    {ControlClass::Edit, 1001, "", 50, 5, 40, 12, kField},
    {ControlClass::Edit, 1002, "", 50, 20, 40, 12, kField},
};
const DialogTemplate kDialog = {9401, "", "MS Sans Serif", 8, 0, 0, 100, 40, WS_POPUP | WS_CAPTION, kControls};

class FieldsDialog : public ui::Dialog {
public:
    FieldsDialog() : Dialog(kDialog)
    {
        MapCommand(1001, ui::EN_CHANGE, &FieldsDialog::OnFirstChanged);
        MapCommand(1002, ui::EN_CHANGE, &FieldsDialog::OnSecondChanged);
    }

    CNumericEdit first;
    CNumericEdit second;
    std::vector<std::string> changes;

protected:
    void DoDataExchange(ui::DataExchange& dx) override
    {
        Dialog::DoDataExchange(dx);
        dx.Bind(1001, first);
        dx.Bind(1002, second);
    }

private:
    void OnFirstChanged() { changes.push_back("first " + first.GetWindowText()); }
    void OnSecondChanged() { changes.push_back("second " + second.GetWindowText()); }
};

TEST(CNumericEdit, ShowsTheValueInTheFormatUncut)
{
    const struct {
        std::uint32_t value;
        const char* format;
        std::string expected;
    } cases[] = {{0x100, "%02x", "100"},
                 {0x12345, "%04x", "12345"},
                 {0xFFFFFFFF, "%u", "4294967295"},
                 {0xFFFFFFFF, "%08x", "ffffffff"},
                 {0x1234, "%04x", "1234"},
                 {0xAB, "%02x", "ab"},
                 {5, "%02x", "05"}};
    FieldsDialog dialog;
    browser_test::runWhileUp(dialog, [&] {
        for (const auto& c : cases) {
            dialog.first.SetValue(c.value, c.format);
            EXPECT_EQ(dialog.first.GetWindowText(), c.expected) << c.format;
            // Assistive technology reads the same text.
            QAccessibleInterface* field = QAccessible::queryAccessibleInterface(dialog.first.widget());
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->text(QAccessible::Value).toStdString(), c.expected);
        }
    });
}

TEST(CNumericEdit, SetsTheTextOnlyWhenItChanges)
{
    FieldsDialog dialog;
    browser_test::runWhileUp(dialog, [&] {
        dialog.first.SetValue(0xFFFFFFFF, "%u");
        dialog.first.SetValue(0xFFFFFFFF, "%u");
        dialog.first.SetValue(10, "%02x");
        dialog.first.SetValue(10, "%02x");
        dialog.first.SetValue(10, "%u"); // same value, another format: a new text
        dialog.first.SetValue(10, "%u");
        dialog.first.SetValue(7, "%s"); // not a one-integer format: the field keeps its text
        dialog.second.SetValue(0, "%02x");
        const std::vector<std::string> expected{"first 4294967295", "first 0a", "first 10", "second 00"};
        EXPECT_EQ(dialog.changes, expected);
        EXPECT_EQ(dialog.first.GetWindowText(), "10");
    });
}

} // namespace
