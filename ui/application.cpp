#include "ui/application.h"

#include "ui/detail/look.h"
#include "ui/resources.h"
#include "ui/window.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>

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
    return m_commands.dispatchCommand(static_cast<int>(id), 0) ? TRUE : FALSE;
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

int RunApplication(int argc, char** argv)
{
    static char fallbackName[] = "slotweave";
    // QApplication keeps references to these for its whole life.
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
    QApplication qtApplication(qtArgc, qtArgv);

    Application* application = Application::instance();
    if (application == nullptr) {
        std::fputs("slotweave: no application object\n", stderr);
        return 1;
    }
    if (application->name() != nullptr)
        QCoreApplication::setApplicationName(QString::fromUtf8(application->name()));
    if (application->StartUp() == FALSE)
        return 0;
    return QApplication::exec();
}

} // namespace ui
