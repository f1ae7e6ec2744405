// SPDX-License-Identifier: GPL-2.0-or-later
// The startup dialog while its run waits on the driver host: with a driver that blocks its
// start (the wait ends after the start's 10 s bound), the dialog still paints, answers
// assistive technology and takes Exit, which ends the run once the step is over and cleaned up.

#include "tests/startup/startup_fixture.h"

#include "startup/startup_ids.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

using namespace startuptest;

namespace {

// Counts the paint events of one widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

class RunWaits : public StartupRunTest {};

TEST_F(RunWaits, TheDialogPaintsAnswersAndTakesExitWhileADriverBlocksItsStart)
{
    rememberDriverPath(driverImage("test_block_constructor.sys"));
    QObject context;
    QElapsedTimer sinceStart;
    std::optional<qint64> paintedAfter;
    std::optional<qint64> answeredAfter;
    std::optional<qint64> exitClickedAfter;
    std::string accessibleName;
    std::unique_ptr<PaintWatch> watch;
    CPCIStartup* dialog = nullptr;
    QTimer probe;
    probe.setInterval(20);

    const RunResult result = run([&](int ticked) {
        if (ticked != startup::kStepStart)
            return;
        // The start's wait begins now: look at the dialog from timers, as a user's desktop would.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* startup = dynamic_cast<CPCIStartup*>(ui::Window::FromWidget(window)))
                dialog = startup;
        }
        ASSERT_NE(dialog, nullptr);
        sinceStart.start();
        watch = std::make_unique<PaintWatch>(dialog->widget());
        dialog->widget()->update();
        QObject::connect(&probe, &QTimer::timeout, &context, [&] {
            if (!paintedAfter && watch->paints > 0)
                paintedAfter = sinceStart.elapsed();
            if (!answeredAfter) {
                QWidget* exit = dialog->GetDlgItem(startup::kExitButton)->widget();
                if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(exit)) {
                    accessibleName = face->text(QAccessible::Name).toStdString();
                    answeredAfter = sinceStart.elapsed();
                }
            }
            if (paintedAfter && answeredAfter && !exitClickedAfter && sinceStart.elapsed() > 300) {
                exitClickedAfter = sinceStart.elapsed();
                qobject_cast<QAbstractButton*>(dialog->GetDlgItem(startup::kExitButton)->widget())->click();
            }
        });
        probe.start();
    });

    ASSERT_TRUE(paintedAfter.has_value()) << "no paint while the start waited";
    EXPECT_LT(*paintedAfter, 1000);
    ASSERT_TRUE(answeredAfter.has_value());
    EXPECT_LT(*answeredAfter, 1000);
    EXPECT_EQ(accessibleName, "Exit");
    ASSERT_TRUE(exitClickedAfter.has_value());
    EXPECT_LT(*exitClickedAfter, 2000) << "Exit was taken while the start still waited";

    // The start failed in its own time; the run then removed the driver and ended the dialog.
    EXPECT_TRUE(result.endedByItself);
    EXPECT_EQ(result.dialogResult, ui::IDOK);
    EXPECT_FALSE(result.sheetShown);
    EXPECT_EQ(result.ticks, (std::vector<int>{1033, 1034, 1035, 1038}));
    EXPECT_EQ(result.errorBox.rfind("Error starting PCI enumerator", 0), 0u) << result.errorBox;
    EXPECT_TRUE(result.servicesAfter.empty()) << "nothing is left installed";
    EXPECT_TRUE(result.childrenAfter.empty());
}

} // namespace
