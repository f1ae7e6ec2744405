// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Runs a dialog modally in a test: `whileUp` runs once the modal loop is going and ends the
// dialog; one still up after a few seconds is ended with -2 and fails the test.

#include "ui/dialog.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace browser_test {

inline int runWhileUp(ui::Dialog& dialog, const std::function<void()>& whileUp)
{
    QObject context;
    QTimer::singleShot(0, &context, [&dialog, &whileUp] {
        whileUp();
        dialog.EndDialog(ui::IDOK);
    });
    QTimer::singleShot(5000, &context, [&dialog] {
        if (dialog.hasWindow()) {
            ADD_FAILURE() << "dialog still up";
            dialog.EndDialog(-2);
        }
    });
    return dialog.DoModal();
}

} // namespace browser_test
