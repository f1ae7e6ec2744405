// SPDX-License-Identifier: GPL-2.0-or-later
// Explanations on the real widgets: every field of a device page, every dump line and every
// index node has one, read by assistive technology as the same text as its tooltip; the index
// label of a device the built-in table lacks takes today's name from a list of the test's own,
// and nothing else that is shown changes.

#include "browser/device_page.h"
#include "browser/index_page.h"
#include "browser/system_id_names.h"

#include "tests/browser/dialog_runner.h"
#include "tests/browser/machine_records.h"
#include "tests/browser/test_device_fields_records.h"
#include "tests/browser/test_ids_file.h"

#include "ui/list_box.h"
#include "ui/property_sheet.h"
#include "ui/tree_view.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace {

using browser_test::recordFromDump;
using browser_test::runWhileUp;

// No result of this program's tests may depend on the list the machine has installed; each
// test that wants names names its own list.
const bool g_noSystemList = [] {
    browser::UseSystemIdList("");
    return true;
}();

// Uses the tests' own list for as long as it lives.
class TestList {
public:
    TestList() { browser::UseSystemIdList(browser_test::writeIdsFile(m_folder)); }
    ~TestList() { browser::UseSystemIdList(""); }

private:
    testsupport::TempDir m_folder;
};

const std::vector<int> kFieldIds = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011,
                                    1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022,
                                    1023, 1024, 1025, 1028, 1029, 1030, 1033, 1034, 1035, 1036, 1037};

QString description(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Description) : QStringLiteral("<none>");
}

TEST(Explanations, EveryFieldOfADevicePageExplainsItself)
{
    TestList list;
    ui::PropertySheet sheet("Slotweave");
    auto* page = new PCIData("0:1:0");
    page->m_record = recordFromDump(browser_test::kBalloon, 0, cfgsnap::MakeSlotNumber(1, 0));
    sheet.AddPage(page);
    runWhileUp(sheet, [&] {
        for (const int id : kFieldIds) {
            QWidget* field = page->GetDlgItem(id)->widget();
            ASSERT_NE(field, nullptr) << id;
            EXPECT_FALSE(field->toolTip().isEmpty()) << id;
            EXPECT_EQ(field->accessibleDescription(), field->toolTip()) << id;
            EXPECT_EQ(description(field), field->toolTip()) << id;
        }
        const std::string pair = page->GetDlgItem(1014)->GetExplanation();
        EXPECT_NE(pair.find("Address: 0x0000004000000000"), std::string::npos) << pair;
        EXPECT_NE(page->GetDlgItem(1002)->GetExplanation().find("Test balloon"), std::string::npos);
        // The hidden name fields explain too: neither table of built-in names has this function.
        EXPECT_NE(page->GetDlgItem(1033)->GetExplanation().find("Today's name (system PCI ID list): Test Red Hat"),
                  std::string::npos);
        EXPECT_TRUE(page->GetDlgItem(1033)->widget()->isHidden());
        // The radix changes the texts shown, not what the fields mean.
        const std::string command = page->GetDlgItem(1003)->GetExplanation();
        QTest::mouseClick(page->GetDlgItem(1032)->widget(), Qt::LeftButton);
        EXPECT_EQ(page->GetDlgItemText(1003), "1030");
        EXPECT_EQ(page->GetDlgItem(1003)->GetExplanation(), command);
    });
}

TEST(Explanations, AHoveredFieldShowsItsExplanationAsTooltip)
{
    ui::PropertySheet sheet("Slotweave");
    auto* page = new PCIData("0:0:0");
    page->m_record = recordFromDump(browser_test::kHostBridge);
    sheet.AddPage(page);
    runWhileUp(sheet, [&] {
        QWidget* status = page->GetDlgItem(1004)->widget();
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), status->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(status, &help);
        EXPECT_EQ(QToolTip::text(), status->toolTip());
        EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Status (offset 0x06): 0x0000")));
        QToolTip::hideText();
    });
}

// A page whose function was read without rights (the driver's 64 header bytes and the slot
// number): the capabilities pointer's explanation does not follow a list into the bytes that were
// not read.
TEST(Explanations, ThePointerOfAFunctionReadWithoutRightsFollowsNoList)
{
    ui::PropertySheet sheet("Slotweave");
    auto* page = new PCIData("0:2:0");
    page->m_record = recordFromDump(browser_test::kBlock);
    std::fill(std::begin(page->m_record.configSpace) + 64, std::end(page->m_record.configSpace), 0);
    page->m_recordBytes = offsetof(cfgsnap::ScanRecord, configSpace) + 64;
    sheet.AddPage(page);
    runWhileUp(sheet, [&] {
        const std::string pointer = page->GetDlgItem(1029)->GetExplanation();
        EXPECT_NE(pointer.find("the driver read only the first 64 bytes"), std::string::npos) << pointer;
        EXPECT_EQ(pointer.find("Null capability"), std::string::npos) << pointer;
    });
}

TEST(Explanations, EveryDumpLineNamesItsCapabilityStructure)
{
    ui::PropertySheet sheet("Slotweave");
    auto* page = new PCIData("0:1:0");
    page->m_record = recordFromDump(browser_test::kBalloon);
    sheet.AddPage(page);
    runWhileUp(sheet, [&] {
        auto* list = qobject_cast<QAbstractItemView*>(page->GetDlgItem(1026)->widget());
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->model()->rowCount(), 48);
        for (int row = 0; row < 48; ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            const QString tip = index.data(Qt::ToolTipRole).toString();
            EXPECT_FALSE(tip.isEmpty()) << row;
            EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole).toString(), tip) << row;
            EXPECT_TRUE(tip.startsWith(QString::asprintf("0x%02x: ", 0x40 + 4 * row))) << tip.toStdString();
        }
        // The line names the structure's registers, then reads them as lspci words them.
        const QString msix = QStringLiteral("0x98: MSI-X, Message Control / Next / ID\n"
                                            "Message Control: Count=5; Enable+ Masked-");
        EXPECT_EQ(list->model()->index(22, 0).data(Qt::ToolTipRole).toString(), msix);
        EXPECT_EQ(list->model()->index(25, 0).data(Qt::ToolTipRole).toString(),
                  QStringLiteral("0xa4: in no capability structure"));
        // What a screen reader reads of a line: its text as drawn, and the same explanation.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
        ASSERT_NE(face, nullptr);
        QAccessibleInterface* line = face->child(22);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(QAccessible::Description), msix);
        EXPECT_EQ(line->text(QAccessible::Name).toStdString(),
                  dynamic_cast<ui::ListBox&>(*page->GetDlgItem(1026)).GetItemAccessibleText(22));
    });
}

// Every node of the tree, depth first.
void collect(ui::TreeView& tree, ui::HTREEITEM parent, std::vector<ui::HTREEITEM>& nodes)
{
    for (ui::HTREEITEM node = tree.GetChildItem(parent); node != nullptr; node = tree.GetNextSiblingItem(node)) {
        nodes.push_back(node);
        collect(tree, node, nodes);
    }
}

// The view's rows in the same order, expanded or not.
void collectRows(const QAbstractItemModel& rows, const QModelIndex& parent, std::vector<QModelIndex>& out)
{
    for (int row = 0; row < rows.rowCount(parent); ++row) {
        const QModelIndex child = rows.index(row, 0, parent);
        out.push_back(child);
        collectRows(rows, child, out);
    }
}

std::vector<std::string> treeTexts(ui::TreeView& tree)
{
    std::vector<ui::HTREEITEM> nodes;
    collect(tree, ui::TVI_ROOT, nodes);
    std::vector<std::string> texts;
    for (ui::HTREEITEM node : nodes)
        texts.push_back(tree.GetItemText(node));
    return texts;
}

// The index of this machine's six functions; `whileUp` runs once the page's explanations are in.
void runIndex(const std::function<void(ui::TreeView&, std::vector<std::string> before)>& whileUp)
{
    ui::PropertySheet sheet("Slotweave");
    CIndex index;
    sheet.AddPage(&index);
    int device = 0;
    for (const char* dump : {browser_test::kHostBridge, browser_test::kBalloon, browser_test::kBlock,
                             browser_test::kNetwork, browser_test::kSocket, browser_test::kRng}) {
        auto* page = new PCIData("page");
        page->m_record = recordFromDump(dump, 0, cfgsnap::MakeSlotNumber(static_cast<unsigned>(device++), 0));
        sheet.AddPage(page);
    }
    // The page adds its explanations once the event loop runs again after the sheet is up; a
    // timer started then runs after them.
    QObject context;
    std::vector<std::string> before;
    QTimer::singleShot(0, &context, [&] {
        before = treeTexts(*dynamic_cast<ui::TreeView*>(index.GetDlgItem(1040)));
        QTimer::singleShot(0, &context, [&] {
            whileUp(*dynamic_cast<ui::TreeView*>(index.GetDlgItem(1040)), before);
            sheet.EndDialog(ui::IDOK);
        });
    });
    QTimer::singleShot(5000, &context, [&sheet] {
        if (sheet.hasWindow()) {
            ADD_FAILURE() << "sheet still up";
            sheet.EndDialog(-2);
        }
    });
    sheet.DoModal();
    ReleaseUnshownDevicePages(sheet);
}

TEST(Explanations, EveryIndexNodeExplainsItselfAndUnlistedDevicesGetTodaysName)
{
    TestList list;
    runIndex([](ui::TreeView& tree, const std::vector<std::string>& before) {
        std::vector<ui::HTREEITEM> nodes;
        collect(tree, ui::TVI_ROOT, nodes);
        ASSERT_EQ(nodes.size(), 1u + 2u + 3u + 1u + 2u + 5u * 3u);
        auto* view = qobject_cast<QTreeView*>(tree.widget());
        ASSERT_NE(view, nullptr);
        std::vector<QModelIndex> rows;
        collectRows(*view->model(), QModelIndex(), rows);
        ASSERT_EQ(rows.size(), nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const std::string explanation = tree.GetItemExplanation(nodes[i]);
            EXPECT_FALSE(explanation.empty()) << tree.GetItemText(nodes[i]);
            EXPECT_EQ(rows[i].data().toString().toStdString(), tree.GetItemText(nodes[i]));
            EXPECT_EQ(rows[i].data(Qt::AccessibleDescriptionRole).toString().toStdString(), explanation);
        }
        // What a screen reader reads of the first vendor node.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view);
        ASSERT_NE(face, nullptr);
        // The tree's interface counts its header's cell first, hidden or not.
        QAccessibleInterface* first = nullptr;
        for (int i = 0; i < face->childCount() && first == nullptr; ++i) {
            QAccessibleInterface* cell = face->child(i);
            if (cell != nullptr && cell->text(QAccessible::Name) == QStringLiteral("Intel"))
                first = cell;
        }
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->text(QAccessible::Description).toStdString(), tree.GetItemExplanation(tree.GetRootItem()));
        // Only the labels of devices the built-in table lacks change, and only where the list
        // has a name: the host bridge and the balloon, not the block device.
        const std::vector<std::string> after = treeTexts(tree);
        ASSERT_EQ(after.size(), before.size());
        std::vector<std::pair<std::string, std::string>> changed;
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i] != before[i])
                changed.emplace_back(before[i], after[i]);
        }
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"0d57", "0d57 Test host bridge"}, {"1045", "1045 Test balloon"}, {"1041", "1041 Test network device"}};
        EXPECT_EQ(changed, expected);
        const std::string unknown = tree.GetItemExplanation(tree.GetNextSiblingItem(tree.GetRootItem()));
        EXPECT_NE(unknown.find("vendor 0x1af4, today's name (system PCI ID list) Test Red Hat"), std::string::npos)
            << unknown;
    });
}

TEST(Explanations, WithoutAListTheIndexKeepsItsLabelsAndStillExplains)
{
    runIndex([](ui::TreeView& tree, const std::vector<std::string>& before) {
        EXPECT_EQ(treeTexts(tree), before);
        std::vector<ui::HTREEITEM> nodes;
        collect(tree, ui::TVI_ROOT, nodes);
        for (ui::HTREEITEM node : nodes) {
            const std::string explanation = tree.GetItemExplanation(node);
            EXPECT_FALSE(explanation.empty()) << tree.GetItemText(node);
            EXPECT_EQ(explanation.find("Today"), std::string::npos) << explanation;
        }
    });
}

} // namespace
