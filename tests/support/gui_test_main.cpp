// SPDX-License-Identifier: GPL-2.0-or-later
// Test main for executables that drive real widgets: the tests run inside a QApplication on
// the offscreen platform, so no display server is needed. A watchdog ends any modal window
// that nobody answers, failing the test that left it up.

#include "tests/support/modal_watchdog.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Longer than any test keeps a window up on purpose, even under the sanitizers: a driver
    // that blocks while loading keeps the startup dialog up for its 10 s load limit.
    testsupport::ModalWatchdog watchdog(std::chrono::seconds(30));
    return RUN_ALL_TESTS();
}
