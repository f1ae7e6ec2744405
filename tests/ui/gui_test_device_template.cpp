// SPDX-License-Identifier: GPL-2.0-or-later
// The device page's template on real widgets inside a sheet: all 64 controls with their
// kinds, read-only fields, the tab order, the names assistive technology reads, and the
// automatic radio buttons.

#include "modal_runner.h"

#include "ui/button.h"
#include "ui/property_sheet.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Puts the page made from template 102 into a modal sheet and compares its live widgets with fixed
// expectations. A test hands its checks to withDevicePage, which creates the sheet and the page,
// runs the checks while the sheet is up and then closes it. The page ties two radio buttons to
// members and logs their click notifications in clicks, so a test can see both the order of the
// clicks and the check states at that moment. Controls are looked up by id, or by a widget object
// name made of "control" and the id.
class DevicePage : public ui::PropertyPage {
public:
    DevicePage() : PropertyPage(102)
    {
        // Clicks reach the log through these two entries; without them clicks would stay empty.
        MapCommand(1031, ui::BN_CLICKED, &DevicePage::OnHex);
        MapCommand(1032, ui::BN_CLICKED, &DevicePage::OnDecimal);
        SetTitle("0:7:1");
    }

    ui::RadioButton hex;
    ui::RadioButton decimal;
    // An entry is the button's name, then the check state of hex, then that of decimal: "decimal
    // 01" means hex was clear and decimal checked when the click arrived.
    std::vector<std::string> clicks;
    int changes = 0;

protected:
    void DoDataExchange(ui::DataExchange& dx) override
    {
        PropertyPage::DoDataExchange(dx);
        // The members stand for real buttons once this exchange has run, so tests use them inside
        // the body, while the page exists.
        dx.Bind(1031, hex);
        dx.Bind(1032, decimal);
    }

private:
    // The check has already changed when the click arrives.
    void OnHex() { clicks.push_back("hex " + std::to_string(hex.GetCheck()) + std::to_string(decimal.GetCheck())); }
    void OnDecimal()
    {
        clicks.push_back("decimal " + std::to_string(hex.GetCheck()) + std::to_string(decimal.GetCheck()));
    }
};

// Runs `body` with the device page shown in a sheet.
void withDevicePage(const std::function<void(DevicePage&)>& body)
{
    ui::PropertySheet sheet("Slotweave");
    DevicePage page;
    sheet.AddPage(&page);
    testing_ui::runModal(sheet, [&] {
        body(page);
        // A failed ASSERT in the body returns from the body's own lambda, so control still gets
        // here and the sheet closes instead of waiting for input.
        sheet.EndDialog(ui::IDOK);
    });
}

std::vector<QWidget*> controlsOf(QWidget& page)
{
    std::vector<QWidget*> controls;
    // Looks at direct children alone. Widgets nested in a control, such as the line edit inside
    // the editable combo box, are not counted as controls of the page.
    for (QObject* child : page.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && widget->objectName().startsWith(QLatin1String("control")))
            controls.push_back(widget);
    }
    return controls;
}

TEST(DeviceTemplate, BuildsAllSixtyFourControlsWithReadOnlyFieldsInTabOrder)
{
    withDevicePage([](DevicePage& page) {
        const std::vector<QWidget*> controls = controlsOf(*page.widget());
        ASSERT_EQ(controls.size(), 64u);
        int edits = 0, labels = 0;
        for (QWidget* control : controls) {
            if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                ++edits;
                EXPECT_TRUE(edit->isReadOnly()) << control->objectName().toStdString();
            }
            if (qobject_cast<QLabel*>(control))
                ++labels;
        }
        // 33 edits and 25 labels make 58; the other six controls are the combo box, the list, two
        // radio buttons and two group boxes.
        EXPECT_EQ(edits, 33); // 31 numeric fields and the two name fields
        EXPECT_EQ(labels, 25);
        EXPECT_NE(qobject_cast<QComboBox*>(page.GetDlgItem(1027)->widget()), nullptr);
        EXPECT_TRUE(qobject_cast<QComboBox*>(page.GetDlgItem(1027)->widget())->isEditable());
        EXPECT_NE(qobject_cast<QListView*>(page.GetDlgItem(1026)->widget()), nullptr);

        // Tab visits every field in template order; of the radio buttons only the group's first.
        std::vector<int> visited;
        QWidget* first = page.GetDlgItem(1001)->widget();
        QWidget* widget = first;
        // The focus chain is a ring through the whole window, so the walk ends on meeting its
        // first widget again. The limit of 100 stops it if it keeps collecting fields without
        // getting back there.
        do {
            const QString name = widget->objectName();
            // The chain also holds labels, inner widgets and the sheet's own buttons, hence the
            // tests of focus policy, name and parent. "control" has seven letters, so mid(7) turns
            // "control1001" into 1001.
            if ((widget->focusPolicy() & Qt::TabFocus) && name.startsWith(QLatin1String("control")) &&
                widget->parentWidget() == page.widget())
                visited.push_back(name.mid(7).toInt());
            widget = widget->nextInFocusChain();
        } while (widget != first && visited.size() < 100);
        // The order is not numeric: 1028 to 1030 come before 1022, and 1027 before 1026. 1032 is
        // absent because it is the second radio button. The 36 stops are 33 edits, the combo box,
        // the list and one radio button.
        const std::vector<int> expected{1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012,
                                        1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1028, 1029, 1030,
                                        1022, 1023, 1024, 1025, 1027, 1026, 1031, 1033, 1034, 1035, 1036, 1037};
        EXPECT_EQ(visited, expected);
    });
}

TEST(DeviceTemplate, FieldsAreNamedForAssistiveTechnologyAfterTheirLabels)
{
    const std::map<int, QString> expected{
        {1001, "Vendor ID"},
        {1002, "Device ID"},
        {1003, "Command"},
        {1004, "Status"},
        {1005, "RevID"},
        {1006, "ProgIf"},
        {1007, "SubClass"},
        {1008, "BaseClass"},
        {1009, "CacheLine"},
        {1010, "Latency"},
        {1011, "HeaderType"},
        {1012, "BIST"},
        {1013, "Base Address 0"},
        {1014, "Base Address 1"},
        {1015, "Base Address 2"},
        {1016, "Base Address 3"},
        {1017, "Base Address 4"},
        {1018, "Base Address 5"},
        {1019, "CIS"},
        {1020, "SubVendor ID"},
        {1021, "Subsystem ID"},
        {1028, "ROM Base Address"},
        {1029, "Reserved1"},
        {1030, "Reserved2"},
        {1022, "Int Line"},
        {1023, "Int Pin"},
        {1024, "Min Grant"},
        {1025, "Max Lat"},
        {1035, "Bus"},
        {1036, "Device"},
        {1037, "Function"},
    };
    withDevicePage([&](DevicePage& page) {
        for (const auto& [id, name] : expected)
            EXPECT_EQ(page.GetDlgItem(id)->widget()->accessibleName(), name) << id;
        // With no accessible name set, Qt reports a button's visible text instead.
        EXPECT_EQ(page.GetDlgItem(1031)->widget()->accessibleName(), QString()); // shows its own text
    });
}

TEST(DeviceTemplate, ReadOnlyFieldsTakeNoTypedInput)
{
    withDevicePage([](DevicePage& page) {
        ui::Window* field = page.GetDlgItem(1001);
        // Read-only blocks the user's editing, not text set by the program, so the field can be
        // filled before the keys are sent.
        field->SetWindowText("8086");
        field->SetFocus();
        QTest::keyClicks(field->widget(), "12");
        QTest::keyClick(field->widget(), Qt::Key_Backspace);
        EXPECT_EQ(field->GetWindowText(), "8086");
    });
}

TEST(RadioButtons, AutomaticButtonsOfOneGroupCheckOnClickAndClearTheOther)
{
    withDevicePage([](DevicePage& page) {
        // Sets the starting state without adding to clicks, which the exact comparison below
        // relies on.
        page.CheckRadioButton(1031, 1032, 1031);
        EXPECT_EQ(page.hex.GetCheck(), ui::BST_CHECKED);
        EXPECT_EQ(page.decimal.GetCheck(), ui::BST_UNCHECKED);

        QTest::mouseClick(page.decimal.widget(), Qt::LeftButton);
        QTest::mouseClick(page.decimal.widget(), Qt::LeftButton); // already checked: stays, still reported
        page.decimal.SetFocus();
        QTest::keyClick(page.decimal.widget(), Qt::Key_Up); // arrows move through the group and check
        // Two mouse clicks give two equal entries, although the second changes no state. Up then
        // moves from decimal to hex, which checks hex and clears decimal before the notification:
        // "hex 10".
        const std::vector<std::string> expected{"decimal 01", "decimal 01", "hex 10"};
        EXPECT_EQ(page.clicks, expected);
        EXPECT_EQ(page.hex.GetCheck(), ui::BST_CHECKED);

        page.CheckRadioButton(1031, 1032, 0); // none of the range
        EXPECT_EQ(page.hex.GetCheck(), ui::BST_UNCHECKED);
        EXPECT_EQ(page.decimal.GetCheck(), ui::BST_UNCHECKED);
        EXPECT_EQ(page.clicks.size(), 3u); // the program's checks notify nobody
    });
}

} // namespace
