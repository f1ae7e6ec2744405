// SPDX-License-Identifier: GPL-2.0-or-later
// Compare... through the real run: the driver serves a saved bus in which one function's Command
// register and a device-specific byte changed, one function is gone and one is new; the sheet's
// bus is compared with the saved bus it came from. The index tree, a device page and the Details
// view (one opened after the comparison began and one open before) mark what changed, in light
// and dark palettes, and ending the comparison takes every mark away.

#include "tests/startup/startup_fixture.h"

#include "browser/compare_colour.h"
#include "browser/compare_session.h"
#include "browser/data_display.h"
#include "browser/details_view.h"
#include "browser/device_page.h"
#include "ui/file_dialog.h"
#include "ui/property_sheet.h"
#include "ui/tree_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPalette>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace startuptest;

namespace {

constexpr int kTree = 1040;
constexpr int kCompareButton = 1052;
constexpr int kCommandField = 1003;
constexpr int kStatusField = 1004;
constexpr int kDumpList = 1026;
constexpr int kWaitMs = 5000;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The saved bus's functions, each its lines up to the blank line that ends it.
std::vector<std::string> Blocks(const std::string& text)
{
    std::vector<std::string> blocks;
    std::istringstream in(text);
    std::string block;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            if (!block.empty())
                blocks.push_back(block + "\n");
            block.clear();
            continue;
        }
        block += line + "\n";
    }
    if (!block.empty())
        blocks.push_back(block + "\n");
    return blocks;
}

void Replace(std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The bus "now": 00:02.0 no longer masters the bus and a byte at 0x44 changed, 00:05.0 is gone,
// and a function with other subsystem IDs sits at 00:07.0.
std::string ChangedBus(const std::string& original)
{
    std::string changed;
    for (std::string block : Blocks(original)) {
        if (block.rfind("00:05.0", 0) == 0)
            continue;
        if (block.rfind("00:02.0", 0) == 0) {
            Replace(block, "00: f4 1a 42 10 06 04", "00: f4 1a 42 10 02 04");
            Replace(block, "40: 09 50 10 01 00", "40: 09 50 10 01 5a");
        }
        changed += block;
        if (block.rfind("00:01.0", 0) == 0) {
            std::string added = block;
            Replace(added, "00:01.0", "00:07.0");
            Replace(added, "20: 00 00 00 00 00 00 00 00 00 00 00 00 f4 1a 45 10",
                    "20: 00 00 00 00 00 00 00 00 00 00 00 00 f4 1a 46 10");
            changed += added;
        }
    }
    return changed;
}

class CompareRun : public StartupRunTest {};

struct Seen {
    std::vector<std::string> labels;       // the tree's top nodes and function nodes, in order
    std::vector<std::string> explanations; // of the same nodes
};

Seen Look(ui::TreeView& tree)
{
    Seen seen;
    for (ui::HTREEITEM top = tree.GetRootItem(); top != nullptr; top = tree.GetNextSiblingItem(top)) {
        seen.labels.push_back(tree.GetItemText(top));
        seen.explanations.push_back(tree.GetItemExplanation(top));
        for (ui::HTREEITEM child = tree.GetChildItem(top); child != nullptr; child = tree.GetNextSiblingItem(child)) {
            if (tree.GetItemData(child) == 0)
                continue;
            seen.labels.push_back(tree.GetItemText(child));
            seen.explanations.push_back(tree.GetItemExplanation(child));
        }
    }
    return seen;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The same nodes as `plain` (whose labels may have taken today's names since), none marked.
bool Unmarked(const Seen& now, const Seen& plain)
{
    if (now.labels.size() != plain.labels.size())
        return false;
    return std::none_of(now.labels.begin(), now.labels.end(), [](const std::string& label) {
        return EndsWith(label, " [changed]") || EndsWith(label, " [added]") || label.rfind("[removed]", 0) == 0;
    });
}

// Clicks Compare... and picks `path` in its file dialog, checking the dialog's filter.
void CompareWith(QAbstractButton& button, const std::string& path)
{
    bool answered = false;
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (files == nullptr || files->objectName() != ui::FileDialog::kObjectName)
            return;
        EXPECT_TRUE(files->nameFilters().value(0).startsWith("Saved buses (*.txt)"))
            << files->nameFilters().value(0).toStdString();
        answered = true;
        files->selectFile(QString::fromStdString(path));
        QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
    });
    button.click();
    EXPECT_TRUE(answered) << "no file dialog";
}

QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, Qt::white);
    return dark;
}

double Contrast(const QColor& a, const QColor& b)
{
    const auto pack = [](const QColor& c) {
        return static_cast<browser::PackedColour>(c.red() | c.green() << 8 | c.blue() << 16);
    };
    return browser::ContrastRatio(pack(a), pack(b));
}

TEST_F(CompareRun, TheSheetMarksWhatChangedSinceTheSavedBusAndEndsTheComparison)
{
    const std::string original = dataFile("machine_kvm_xxxx.txt");
    const std::string now = (m_home.path() / "now.txt").string();
    {
        std::ofstream out(now);
        out << ChangedBus(ReadText(original));
    }
    testsupport::ScopedEnv dump("CFGSNAP_DUMP", now);
    driverImage("CFGSNAP.sys");
    testsupport::ScopedCurrentDir here(m_home.path());
    const QPalette before = QApplication::palette();

    const RunResult result = run({}, {}, [&](CSlotweaveDlg& sheet) {
        ui::PropertyPage* index = sheet.GetPage(0);
        auto* tree = dynamic_cast<ui::TreeView*>(index->GetDlgItem(kTree));
        auto* button = qobject_cast<QAbstractButton*>(index->GetDlgItem(kCompareButton)->widget());
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().toStdString(), "Co&mpare...");
        const Seen plain = Look(*tree);
        int changedPage = -1;
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            if (sheet.GetPage(i)->GetTitle() == "0:2:0")
                changedPage = i;
        }
        ASSERT_GT(changedPage, 0);

        // A file the reader refuses is told in a message box that names it; nothing is compared.
        const std::string refused = (m_home.path() / "refused.txt").string();
        {
            std::ofstream out(refused);
            out << "00:00.0 Host bridge\n00: 86 80\n";
        }
        CompareWith(*button, refused);
        auto* box = sheet.widget()->findChild<QMessageBox*>(browser::kCompareFailedBoxName);
        ASSERT_NE(box, nullptr);
        EXPECT_NE(box->text().toStdString().find(refused), std::string::npos) << box->text().toStdString();
        box->close();
        EXPECT_EQ(button->text().toStdString(), "Co&mpare...");
        EXPECT_TRUE(QTest::qWaitFor([&] { return Unmarked(Look(*tree), plain); }, kWaitMs));

        for (const bool dark : {false, true}) {
            SCOPED_TRACE(dark ? "dark palette" : "light palette");
            QApplication::setPalette(dark ? DarkPalette() : before);
            CompareWith(*button, original);
            EXPECT_EQ(button->text().toStdString(), "End Co&mpare");

            // The tree: 00:02.0 changed, 00:07.0 added, 00:05.0 removed with a node of its own.
            const Seen marked = Look(*tree);
            std::size_t changed = 0, added = 0;
            for (std::size_t i = 0; i < marked.labels.size(); ++i) {
                if (EndsWith(marked.labels[i], " [changed]")) {
                    ++changed;
                    EXPECT_NE(marked.explanations[i].find("Changed since machine_kvm_xxxx.txt: 2 changes"),
                              std::string::npos)
                        << marked.explanations[i];
                }
                if (EndsWith(marked.labels[i], " [added]")) {
                    ++added;
                    EXPECT_NE(marked.explanations[i].find("Added since machine_kvm_xxxx.txt"), std::string::npos);
                }
            }
            EXPECT_EQ(changed, 1u);
            EXPECT_EQ(added, 1u);
            ASSERT_FALSE(marked.labels.empty());
            EXPECT_EQ(marked.labels.back(), "[removed] 00:05.0 [1af4:1044]");
            EXPECT_EQ(marked.explanations.back(),
                      "Removed since machine_kvm_xxxx.txt: the sheet shows no function at 00:05.0");

            // The device page: the Command field and the dump line of 0x44 say what they were,
            // in a colour that reads on the window colour; the Status field is as it was.
            sheet.SetActivePage(changedPage);
            ui::PropertyPage* page = sheet.GetPage(changedPage);
            QWidget* command = page->GetDlgItem(kCommandField)->widget();
            QWidget* status = page->GetDlgItem(kStatusField)->widget();
            EXPECT_EQ(command->accessibleDescription().section('\n', 0, 0).toStdString(), "was 0x0406");
            EXPECT_FALSE(status->accessibleDescription().startsWith("was "));
            const QPalette& colours = command->palette();
            EXPECT_GE(Contrast(colours.color(QPalette::Text), QApplication::palette().color(QPalette::Base)), 4.5);
            EXPECT_NE(colours.color(QPalette::Text), QApplication::palette().color(QPalette::Text));
            auto* lines = dynamic_cast<CDataDisplay*>(page->GetDlgItem(kDumpList));
            ASSERT_NE(lines, nullptr);
            EXPECT_EQ(lines->GetItemExplanation(1).substr(0, 15), "was 0x00000000\n");
            EXPECT_EQ(lines->GetItemExplanation(2).rfind("was ", 0), std::string::npos);

            // The Details view lists the changes first.
            browser::DetailsView* view = browser::OpenDetails(static_cast<const PCIData&>(*page));
            ASSERT_NE(view, nullptr);
            auto* details = view->findChild<QTreeWidget*>(browser::DetailsView::kTreeName);
            ASSERT_NE(details, nullptr);
            const QTreeWidgetItem* first = details->topLevelItem(0);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->text(0).toStdString(), "Changes since machine_kvm_xxxx.txt");
            ASSERT_GE(first->childCount(), 2);
            EXPECT_EQ(first->child(0)->text(0).toStdString(), "Control BusMaster+ -> BusMaster-");
            view->close();
            delete view;

            // Ended: back to the plain sheet.
            sheet.SetActivePage(0);
            button->click();
            EXPECT_EQ(button->text().toStdString(), "Co&mpare...");
            // Today's names come back to the labels a moment later, as when the sheet opened,
            // without a mark.
            EXPECT_TRUE(QTest::qWaitFor([&] { return Unmarked(Look(*tree), plain); }, kWaitMs));
            EXPECT_FALSE(command->accessibleDescription().startsWith("was "));
            EXPECT_EQ(lines->GetItemExplanation(1).rfind("was ", 0), std::string::npos);
        }
        QApplication::setPalette(before);

        // A Details view open before the comparison gets the changes first, and loses them as
        // the comparison ends.
        browser::DetailsView* open = browser::OpenDetails(static_cast<const PCIData&>(*sheet.GetPage(changedPage)));
        ASSERT_NE(open, nullptr);
        auto* lines = open->findChild<QTreeWidget*>(browser::DetailsView::kTreeName);
        ASSERT_NE(lines, nullptr);
        const std::string plainFirst = lines->topLevelItem(0)->text(0).toStdString();
        const int plainCount = lines->topLevelItemCount();
        EXPECT_EQ(plainFirst.rfind("Changes", 0), std::string::npos);
        CompareWith(*button, original);
        EXPECT_EQ(lines->topLevelItem(0)->text(0).toStdString(), "Changes since machine_kvm_xxxx.txt");
        EXPECT_EQ(lines->topLevelItemCount(), plainCount + 1);
        button->click();
        EXPECT_EQ(lines->topLevelItem(0)->text(0).toStdString(), plainFirst);
        EXPECT_EQ(lines->topLevelItemCount(), plainCount);
        open->close();
    });
    EXPECT_TRUE(result.sheetShown);
    EXPECT_EQ(result.errorBox, "");
}

} // namespace
