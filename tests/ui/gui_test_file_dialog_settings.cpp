// SPDX-License-Identifier: GPL-2.0-or-later
// The open-file dialog keeps nothing of its own: no history, last folder or layout is written
// anywhere when it closes.

#include "ui/file_dialog.h"

#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesUnder(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        found.push_back(entry.path());
    return found;
}

// Runs the dialog in `folder` and answers it with `accept`; false when it did not come up.
bool RunDialog(const fs::path& folder, bool accept)
{
    ui::FileDialog dialog(".sys", (folder / "CFGSNAP.sys").string(), "Driver Files (*.sys)|*.sys||");
    QObject context;
    bool seen = false;
    QTimer::singleShot(0, &context, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (files == nullptr)
            return;
        seen = true;
        if (accept)
            QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
        else
            files->reject();
    });
    QTimer::singleShot(5000, &context, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "the file dialog is still up";
            modal->close();
        }
    });
    dialog.DoModal();
    return seen;
}

TEST(FileDialog, WritesNoSettingsOfItsOwn)
{
    testsupport::TempDir home;
    const fs::path config = home.path() / "config";
    const fs::path drivers = home.path() / "drivers";
    fs::create_directories(config);
    fs::create_directories(drivers);
    std::ofstream(drivers / "CFGSNAP.sys") << "image";
    const testsupport::ScopedEnv homeVariable("HOME", home.path().string());
    const testsupport::ScopedEnv configVariable("XDG_CONFIG_HOME", config.string());

    ASSERT_TRUE(RunDialog(drivers, true));
    ASSERT_TRUE(RunDialog(drivers, false));

    EXPECT_TRUE(FilesUnder(config).empty()) << FilesUnder(config).front();
    EXPECT_EQ(FilesUnder(home.path()).size(), 3u) << "only the folders and the file made here";
    // Wherever the settings of Qt's dialogs would go, in whatever home the first of them found:
    // nothing is there, and nothing can be put there.
    QSettings qtSettings(QSettings::UserScope, QStringLiteral("QtProject"));
    EXPECT_FALSE(QFileInfo::exists(qtSettings.fileName())) << qtSettings.fileName().toStdString();
    EXPECT_FALSE(qtSettings.isWritable()) << qtSettings.fileName().toStdString();
}

} // namespace
