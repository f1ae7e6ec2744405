// SPDX-License-Identifier: GPL-2.0-or-later
// The test programs' modal watchdog: a dialog nobody answers fails the test and is ended, the
// innermost first, so that a test waits seconds at most, never forever.

#include "tests/support/modal_watchdog.h"

#include "ui/dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ModalWatchdog, EndsNestedDialogsThatNobodyAnswersAndFailsForEach)
{
    ::testing::TestPartResultArray failures;
    int outerResult = 0;
    int innerResult = 0;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        testsupport::ModalWatchdog watchdog(std::chrono::milliseconds(300));
        ui::Dialog outer(100);
        QObject context;
        // A file dialog that comes up inside the outer dialog's modal run, as one opened by a
        // handler does, and that nobody answers either.
        QTimer::singleShot(0, &context, [&] {
            QFileDialog files;
            files.setOption(QFileDialog::DontUseNativeDialog);
            files.setObjectName(QStringLiteral("nested"));
            innerResult = files.exec();
        });
        outerResult = outer.DoModal();
    }

    EXPECT_EQ(innerResult, QDialog::Rejected);
    EXPECT_EQ(outerResult, -2);
    ASSERT_EQ(failures.size(), 2);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("QFileDialog nested"), std::string::npos)
        << failures.GetTestPartResult(0).message();
    EXPECT_NE(std::string(failures.GetTestPartResult(1).message()).find("About Slotweave"), std::string::npos)
        << failures.GetTestPartResult(1).message();
}

} // namespace
