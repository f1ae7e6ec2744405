// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Runs a dialog modally in a test: `whileUp` runs once the dialog's modal loop is going and is
// expected to end it, or to have it ended by what it posted. A dialog still up 200 ms after
// `whileUp` returned (a failed assertion returns early) is ended with -3; one still up after a few seconds is ended
// with -2 and fails the test.

#include "ui/dialog.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace testing_ui {

inline int runModal(ui::Dialog& dialog, const std::function<void()>& whileUp)
{
    QObject context;
    QTimer::singleShot(0, &context, [&dialog, &context, &whileUp] {
        whileUp();
        QTimer::singleShot(200, &context, [&dialog] {
            if (dialog.hasWindow())
                dialog.EndDialog(-3);
        });
    });
    QTimer::singleShot(5000, &context, [&dialog] {
        if (dialog.hasWindow()) {
            ADD_FAILURE() << "dialog still up";
            dialog.EndDialog(-2);
        }
    });
    return dialog.DoModal();
}

} // namespace testing_ui
