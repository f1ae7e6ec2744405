// SPDX-License-Identifier: GPL-2.0-or-later
// The least a Qt 6 Widgets program does to show a dialog: a QApplication and an empty QDialog,
// run modally. Built with the program's own flags, it is what the program's start is timed
// against.
//   minimal_dialog [Qt options]

#include <QApplication>
#include <QDialog>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Dialog"));
    return dialog.exec();
}
