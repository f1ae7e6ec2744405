// SPDX-License-Identifier: GPL-2.0-or-later
// The application object and the entry point. Each test runs the entry point, which brings up
// and tears down its own QApplication, so this executable has no test main of Qt's.

#include "modal_runner.h"

#include "ui/application.h"
#include "ui/dialog.h"
#include "ui/registered_message.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Registered during static initialisation, before any QApplication exists, as the program does.
const ui::UINT kEarly = ui::RegisterWindowMessageA("UWM_EARLY-{0D6C5B1E-8A47-4F21-B3C9-2E7D4A6F1B08}");

class TestApplication : public ui::Application {
public:
    explicit TestApplication(bool mapHelp = false)
    {
        if (mapHelp)
            MapCommand(ui::ID_HELP, &ui::Application::OnHelp);
    }

    ui::BOOL StartUp() override
    {
        ++startUps;
        hadGui = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
        arguments = QCoreApplication::arguments();
        if (body)
            body();
        return result;
    }

    int startUps = 0;
    bool hadGui = false;
    QStringList arguments;
    std::function<void()> body;
    ui::BOOL result = ui::FALSE;
};

int run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return ui::RunApplication(static_cast<int>(args.size()), argv.data());
}

std::vector<QString>* g_log = nullptr;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (g_log)
        g_log->push_back(message);
}

class EarlyMessageDialog : public ui::Dialog {
public:
    EarlyMessageDialog() : Dialog(130) { MapMessage(kEarly, &EarlyMessageDialog::OnEarly); }
    ui::LPARAM received = 0;

private:
    ui::LRESULT OnEarly(ui::WPARAM, ui::LPARAM lParam)
    {
        received = lParam;
        EndDialog(ui::IDOK);
        return 0;
    }
};

TEST(Application, StartUpRunsOnceWithTheGuiUpAndCommandLineArgumentsChangeNothing)
{
    TestApplication application;
    const int code = run({"slotweave", "-style", "windows", "--reverse", "-platform", "nowhere", "extra"});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(application.startUps, 1);
    EXPECT_TRUE(application.hadGui);
    EXPECT_EQ(application.arguments, QStringList{QStringLiteral("slotweave")});
    EXPECT_EQ(QCoreApplication::instance(), nullptr); // torn down when the program ends
}

TEST(Application, QtArgumentsGivenToTheFrameworkReachQt)
{
    TestApplication application;
    QString style;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    application.body = [&] {
        style = QApplication::style()->name();
        direction = QGuiApplication::layoutDirection();
    };
    EXPECT_EQ(ui::RunApplication(std::vector<std::string>{"slotweave", "-style", "windows", "--reverse"}), 0);
    EXPECT_EQ(application.startUps, 1);
    EXPECT_EQ(style.toLower(), QStringLiteral("windows"));
    EXPECT_EQ(direction, Qt::RightToLeft);
    EXPECT_EQ(application.arguments, QStringList{QStringLiteral("slotweave")}) << "Qt takes its own options out";
}

TEST(Application, ATrueStartUpRunsTheMessageLoopUntilTheApplicationQuits)
{
    TestApplication application;
    bool loopRan = false;
    application.result = ui::TRUE;
    application.body = [&] {
        // The application object ends after the loop, before the flag it sets.
        QTimer::singleShot(0, QCoreApplication::instance(), [&] {
            loopRan = true;
            QCoreApplication::exit(3);
        });
    };
    EXPECT_EQ(run({"slotweave"}), 3);
    EXPECT_TRUE(loopRan);
}

TEST(Application, WithoutAnApplicationObjectTheProgramEndsWithAnError)
{
    EXPECT_EQ(ui::Application::instance(), nullptr);
    EXPECT_EQ(run({"slotweave"}), 1);
}

TEST(Application, MessageRegisteredBeforeTheGuiExistsIsDeliveredWithItsParameters)
{
    TestApplication application;
    EarlyMessageDialog dialog;
    int result = 0;
    application.body = [&] {
        EXPECT_EQ(ui::RegisterWindowMessageA("uwm_early-{0d6c5b1e-8a47-4f21-b3c9-2e7d4a6f1b08}"), kEarly);
        application.SetMainWindow(&dialog);
        result = testing_ui::runModal(dialog, [&] { dialog.PostMessage(kEarly, 0, 1234); });
    };
    run({"slotweave"});
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(dialog.received, 1234);
}

TEST(Application, HelpCommandReachesTheDefaultHandlerOnlyWhenMapped)
{
    for (const bool mapped : {false, true}) {
        SCOPED_TRACE(mapped ? "mapped" : "not mapped");
        TestApplication application(mapped);
        std::vector<QString> log;
        g_log = &log;
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        ui::BOOL routed = ui::FALSE;
        application.body = [&] {
            ui::Dialog dialog(130);
            testing_ui::runModal(dialog, [&] {
                QTest::keyClick(dialog.GetDlgItem(1044)->widget(), Qt::Key_F1); // F1 asks for help
                routed = application.RouteCommand(ui::ID_HELP);
                dialog.EndDialog(ui::IDOK);
            });
        };
        run({"slotweave"});
        qInstallMessageHandler(previous);
        g_log = nullptr;
        EXPECT_EQ(routed, mapped ? ui::TRUE : ui::FALSE);
        const auto helpLines = std::count_if(
            log.begin(), log.end(), [](const QString& line) { return line.contains(QStringLiteral("no help file")); });
        EXPECT_EQ(helpLines, mapped ? 2 : 0); // once from F1, once from the routed command
        EXPECT_EQ(application.helpInUse(), mapped);
        // Telling the engine that help is no longer needed ends it, as the browser sheet does when it goes.
        EXPECT_EQ(ui::WinHelp(0, ui::HELP_QUIT), ui::TRUE);
        EXPECT_FALSE(application.helpInUse());
    }
    EXPECT_EQ(ui::WinHelp(0, ui::HELP_QUIT), ui::FALSE); // no application object any more
}

TEST(Application, IconsComeThroughTheApplicationObjectWithTheirSizes)
{
    TestApplication application;
    application.body = [&] {
        const QIcon app = application.LoadIcon(128);
        // Drawn at every size the desktop's icon theme uses, 16 to 256 pixels.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            EXPECT_TRUE(app.availableSizes().contains(QSize(size, size))) << size;
            EXPECT_EQ(app.pixmap(size).size(), QSize(size, size)) << size;
        }
        EXPECT_EQ(application.LoadIcon(130).availableSizes(), QList<QSize>{QSize(32, 32)});
        EXPECT_TRUE(application.LoadIcon(4711).isNull());
    };
    run({"slotweave"});
}

// An icon the first window shows is decoded beside the start; it is still the icon its files
// make, image for image, and the icons not named load as before.
TEST(Application, APreloadedIconIsTheIconItsFilesMake)
{
    TestApplication application;
    application.PreloadIcon(128);
    application.body = [&] {
        const QIcon preloaded = application.LoadIcon(128);
        const QList<QSize> sizes = preloaded.availableSizes();
        EXPECT_EQ(sizes.size(), 8);
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            SCOPED_TRACE(size);
            ASSERT_TRUE(sizes.contains(QSize(size, size)));
            const QImage drawn = preloaded.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage file = QImage(QStringLiteral(":/icons/128-%1.png").arg(size))
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(drawn, file);
        }
        EXPECT_EQ(application.LoadIcon(128).availableSizes(), sizes) << "the same every time it is asked for";
        EXPECT_EQ(application.LoadIcon(130).availableSizes(), QList<QSize>{QSize(32, 32)});
    };
    run({"slotweave"});
}

TEST(Application, TheThreeDimensionalLookGivesBorderedEditsTheStylesSunkenFrame)
{
    TestApplication application;
    application.body = [&] {
        std::vector<bool> framed;
        for (const bool threeD : {false, true}) {
            if (threeD) {
                EXPECT_EQ(application.Enable3dLook(), ui::TRUE);
            }
            ui::Dialog dialog(130);
            testing_ui::runModal(dialog, [&] {
                framed.push_back(qobject_cast<QLineEdit*>(dialog.GetDlgItem(1044)->widget())->hasFrame());
                dialog.EndDialog(ui::IDOK);
            });
        }
        EXPECT_EQ(framed, (std::vector<bool>{false, true}));
    };
    run({"slotweave"});
}

} // namespace
