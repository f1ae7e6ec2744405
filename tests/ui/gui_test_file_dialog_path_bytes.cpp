// SPDX-License-Identifier: GPL-2.0-or-later
// The open-file dialog gives back the bytes of the file it shows, also when its name is not
// UTF-8 and Qt shows it with a replacement character.

#include "ui/file_dialog.h"

#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(FileDialogPathBytes, AcceptingANameThatIsNotUtf8GivesItsBytes)
{
    const testsupport::TempDir folder;
    const std::string path = (folder / "caf\xe9.sys").string();
    std::ofstream(path) << "x";

    ui::FileDialog dialog(".sys", path, "Driver Files (*.sys)|*.sys||");
    QObject context;
    bool seen = false;
    QTimer::singleShot(0, &context, [&] {
        if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            seen = true;
            QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
        }
    });
    QTimer::singleShot(5000, &context, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "the file dialog is still up";
            modal->close();
        }
    });
    const int result = dialog.DoModal();
    ASSERT_TRUE(seen);
    ASSERT_EQ(result, ui::IDOK);
    EXPECT_EQ(dialog.GetPathName(), path);
}

} // namespace
