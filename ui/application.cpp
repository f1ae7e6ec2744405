// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/application.h"

#include "ui/detail/look.h"
#include "ui/detail/start_ahead.h"
#include "ui/resources.h"
#include "ui/window.h"
#include "ui/window_system_failure.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace ui {
namespace {

Application* g_instance = nullptr;

Q_LOGGING_CATEGORY(lcHelp, "slotweave.help")

} // namespace

Application::Application(const char* name) : m_name(name)
{
    // Only the first object becomes the application; the program defines exactly one.
    if (g_instance == nullptr)
        g_instance = this;
}

Application::~Application()
{
    if (g_instance == this)
        g_instance = nullptr;
}

Application* Application::instance()
{
    return g_instance;
}

BOOL Application::StartUp()
{
    return FALSE;
}

void Application::SetMainWindow(Window* window)
{
    m_mainWindow = window;
}

void Application::forgetWindow(const Window* window)
{
    if (m_mainWindow == window)
        m_mainWindow = nullptr;
}

QIcon Application::LoadIcon(unsigned id) const
{
    return ui::LoadIcon(id);
}

BOOL Application::Enable3dLook()
{
    detail::setThreeDLook(true);
    return TRUE;
}

BOOL Application::RouteCommand(UINT id)
{
    return m_commands.dispatchCommand<Application>(*this, static_cast<int>(id), 0) ? TRUE : FALSE;
}

void Application::OnHelp()
{
    WinHelp(0, HELP_FINDER);
}

BOOL WinHelp(DWORD_PTR, UINT command)
{
    Application* application = Application::instance();
    if (application == nullptr)
        return FALSE;
    if (command == HELP_QUIT) {
        if (application->m_helpInUse)
            qCInfo(lcHelp, "Help is no longer needed.");
        application->m_helpInUse = false;
        return TRUE;
    }
    application->m_helpInUse = true;
    qCInfo(lcHelp, "Help was requested; this program has no help file.");
    return TRUE;
}

namespace {

// What Qt logs while the QApplication comes up, held back until it is known whether a window
// system was found: on success it goes to the handler that was in place, on failure the
// program says in one line why no window can be shown.
struct StartupLog {
    QtMessageHandler previous = nullptr;
    struct Held {
        QtMsgType type;
        std::string category;
        QString message;
    };
    std::vector<Held> held;
    std::vector<std::string> texts;
    std::string program;
};

StartupLog* g_startupLog = nullptr;

void holdStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    StartupLog& log = *g_startupLog;
    log.texts.push_back(message.toStdString());
    if (type != QtFatalMsg) {
        log.held.push_back({type, context.category != nullptr ? context.category : "default", message});
        return;
    }
    const char* display = std::getenv("DISPLAY");
    const std::string line = log.program + ": " + WindowSystemFailure(log.texts, display) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // Qt would abort() next; nothing of the program has started, so leave at once.
    std::_Exit(kNoWindowExitStatus);
}

// What the start needs beyond the moment of the check: Qt's setup, fonts, the first dialog.
constexpr std::size_t kStartMemoryHeadroom = 32u << 20;

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int RunApplication(int argc, char** argv)
{
    // The framework itself reads only the program's name from the command line.
    return RunApplication(
        std::vector<std::string>{argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "slotweave"});
}

int RunApplication(std::vector<std::string> qtArguments)
{
    if (qtArguments.empty())
        qtArguments.emplace_back("slotweave");
    // QApplication keeps references to these for its whole life, and takes its own options out.
    std::vector<char*> qtArgv;
    for (std::string& argument : qtArguments)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArguments.size());

    // Qt starts threads of its own while the first window is made (the session bus connection of
    // the accessibility bridge among them) and waits for one forever when it cannot be made, as
    // under a tight address-space limit. A thread is started here while room for what the start
    // needs before then is held, so that such a limit ends in a sentence instead.
    {
        const std::unique_ptr<char[]> room(new (std::nothrow) char[kStartMemoryHeadroom]);
        bool started = room != nullptr;
        try {
            if (started)
                std::thread([] {}).join();
        } catch (const std::system_error&) {
            started = false;
        }
        if (!started) {
            std::fprintf(stderr, "%s: there is not enough memory to start\n", baseName(qtArguments.front()).c_str());
            return 1;
        }
    }

    // The fonts and icons the first window needs are read beside the start (see start_ahead.h).
    // What was begun ahead has ended before the application goes: it is declared after it.
    std::optional<QApplication> qtApplication;
    detail::StartAhead ahead;

    StartupLog log;
    log.program = baseName(qtArguments.front());
    g_startupLog = &log;
    log.previous = qInstallMessageHandler(holdStartupMessage);
    qtApplication.emplace(qtArgc, qtArgv.data());
    qInstallMessageHandler(log.previous);
    g_startupLog = nullptr;
    Application* application = Application::instance();
    if (application != nullptr)
        ahead.startIcons(application->preloadedIcons());
    // Before Qt reads any font, so that the configuration it reads is the one loaded ahead.
    ahead.waitForFonts();
    for (const StartupLog::Held& held : log.held) {
        const QMessageLogContext context(nullptr, 0, nullptr, held.category.c_str());
        if (log.previous != nullptr)
            log.previous(held.type, context, held.message);
        else
            std::fprintf(stderr, "%s\n", qFormatLogMessage(held.type, context, held.message).toLocal8Bit().constData());
    }

    if (application == nullptr) {
        std::fputs("slotweave: no application object\n", stderr);
        return 1;
    }
    if (application->name() != nullptr)
        QCoreApplication::setApplicationName(QString::fromUtf8(application->name()));
    // The program's own code answers a failed allocation where it can; one that gets this far
    // still ends the program with a word, not in std::terminate.
    try {
        if (application->StartUp() == FALSE)
            return 0;
        return QApplication::exec();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: there is not enough memory to go on\n", log.program.c_str());
        return 1;
    }
}

} // namespace ui
