// SPDX-License-Identifier: GPL-2.0-or-later
// Save As... on the index page on real widgets: the file dialog, then the saved bus written on
// its own thread while the window goes on, read back by the strict reader to the pages' bytes;
// a file that cannot be made is told in a message box that names it and says why; Ctrl+S in the
// sheet does the same as the button.

#include "browser/bus_save.h"
#include "browser/device_page.h"
#include "browser/index_page.h"

#include "cfgsnap/dump_file.h"
#include "tests/browser/dialog_runner.h"
#include "tests/browser/test_device_fields_records.h"
#include "tests/support/temp_dir.h"

#include "ui/file_dialog.h"
#include "ui/property_sheet.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using browser_test::makeRecord;
using browser_test::runWhileUp;

constexpr int kSaveAsButton = 1047;
constexpr int kWaitMs = 5000;

class SaveSheet {
public:
    explicit SaveSheet(const std::vector<cfgsnap::ScanRecord>& records) : m_sheet("Slotweave")
    {
        m_sheet.AddPage(&m_index);
        for (const cfgsnap::ScanRecord& record : records) {
            auto* page = new PCIData("page");
            page->m_record = record;
            m_sheet.AddPage(page);
        }
    }
    ~SaveSheet() { ReleaseUnshownDevicePages(m_sheet); }

    void run(const std::function<void()>& whileUp) { runWhileUp(m_sheet, whileUp); }
    QPushButton* saveAs() { return qobject_cast<QPushButton*>(m_index.GetDlgItem(kSaveAsButton)->widget()); }
    QWidget* window() { return m_sheet.widget(); }

private:
    ui::PropertySheet m_sheet;
    CIndex m_index;
};

// Answers the save dialog, once it is up, with `path`; false in `answered` when none came.
void AnswerSaveDialog(QObject& context, const std::string& path, bool& answered)
{
    QTimer::singleShot(0, &context, [path, &answered] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (files == nullptr || files->objectName() != ui::FileDialog::kObjectName)
            return;
        EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(files->nameFilters().value(0).startsWith("Saved buses (*.txt)"))
            << files->nameFilters().value(0).toStdString();
        answered = true;
        files->selectFile(QString::fromStdString(path));
        QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
    });
}

std::vector<cfgsnap::ScanRecord> Records()
{
    return {makeRecord(0x8086, 0x1237, 0, 0), makeRecord(0x10ec, 0x8168, 3, 0x20 | 2)};
}

TEST(BusSave, SaveAsWritesTheBusShownWhileTheWindowGoesOn)
{
    testsupport::TempDir folder;
    const std::string path = (folder.path() / "bus.txt").string();
    const std::vector<cfgsnap::ScanRecord> records = Records();
    SaveSheet sheet(records);
    sheet.run([&] {
        QObject context;
        bool answered = false;
        AnswerSaveDialog(context, path, answered);
        sheet.saveAs()->click();
        EXPECT_TRUE(answered);
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path); }, kWaitMs));
    });
    // The driver is not running: each function is saved as far as its record goes.
    const cfgsnap::DumpFile saved = cfgsnap::ReadDumpFile(path.c_str());
    ASSERT_EQ(saved.error, 0u) << saved.reason;
    ASSERT_EQ(saved.records.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(saved.records[i].busNumber, records[i].busNumber);
        EXPECT_EQ(saved.records[i].slotNumber, records[i].slotNumber);
        EXPECT_EQ(saved.configBytes[i], cfgsnap::kConfigSpaceSize);
        EXPECT_TRUE(std::equal(records[i].configSpace, records[i].configSpace + cfgsnap::kConfigSpaceSize,
                               saved.records[i].configSpace));
    }
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(BusSave, AFailureIsToldInAMessageBoxNamingTheFileAndTheReason)
{
    testsupport::TempDir folder;
    const std::string path = (folder.path() / "no-such-folder" / "bus.txt").string();
    SaveSheet sheet(Records());
    sheet.run([&] {
        QObject context;
        bool answered = false;
        AnswerSaveDialog(context, path, answered);
        // Ctrl+S anywhere in the sheet, as the button.
        QApplication::setActiveWindow(sheet.window());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(answered);
        QMessageBox* box = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                box = sheet.window()->findChild<QMessageBox*>(browser::kSaveFailedBoxName);
                return box != nullptr && box->isVisible();
            },
            kWaitMs));
        ASSERT_NE(box, nullptr);
        const std::string text = box->text().toStdString();
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
        box->close();
    });
}

} // namespace
