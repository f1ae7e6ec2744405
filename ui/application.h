// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The application object: the one object through which the framework starts and ends the
// program. The program defines a single global instance of its subclass, constructed during
// static initialisation, before any GUI exists: the constructor therefore touches nothing of
// Qt. main() calls RunApplication, which creates the GUI and calls the start-up hook.

#include "ui/constants.h"
#include "ui/message_map.h"

#include <QIcon>

#include <string>
#include <type_traits>
#include <vector>

namespace ui {

class Window;

class Application {
public:
    // `name` null keeps the default application name (the executable's name).
    explicit Application(const char* name = nullptr);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The start-up hook, called once by RunApplication when the GUI exists. TRUE runs the
    // message loop until the application quits; FALSE ends the program with no loop.
    virtual BOOL StartUp();

    void SetMainWindow(Window* window);
    [[nodiscard]] Window* GetMainWindow() const { return m_mainWindow; }

    // Icon resource `id` (see ui/resources.h).
    [[nodiscard]] QIcon LoadIcon(unsigned id) const;
    // The first window shows icon `id`: its images are decoded while the GUI comes up.
    void PreloadIcon(unsigned id) { m_preloadedIcons.push_back(id); }
    [[nodiscard]] const std::vector<unsigned>& preloadedIcons() const { return m_preloadedIcons; }

    // The three-dimensional look for dialog controls: bordered edits draw the style's sunken
    // frame instead of a flat line from then on. Returns TRUE.
    BOOL Enable3dLook();

    // A command to the application (F1 in any dialog sends ID_HELP). TRUE when a mapped
    // handler ran; without a mapping the command does nothing.
    BOOL RouteCommand(UINT id);

    // The default help handler: asks the help engine for the program's help (WinHelp with
    // HELP_FINDER). The program has no help file, so that only logs a line saying so.
    void OnHelp();
    // Whether help was asked for since the engine was last told that no help is needed.
    [[nodiscard]] bool helpInUse() const { return m_helpInUse; }

    // The single application object, or nullptr before it is constructed.
    [[nodiscard]] static Application* instance();
    [[nodiscard]] const char* name() const { return m_name; }

protected:
    template <class Derived> void MapCommand(UINT id, void (Derived::*handler)())
    {
        static_assert(std::is_base_of_v<Application, Derived>);
        m_commands.addCommand<Application>(static_cast<int>(id), 0, handler);
    }

private:
    friend class Window;
    friend BOOL WinHelp(DWORD_PTR data, UINT command);
    void forgetWindow(const Window* window);

    const char* m_name;
    Window* m_mainWindow = nullptr;
    MessageMap m_commands;
    bool m_helpInUse = false;
    std::vector<unsigned> m_preloadedIcons;
};

inline constexpr UINT HELP_CONTEXT = 0x0001;
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_FINDER = 0x000B;

// The help engine. There is no help file, so a request for help (any command but HELP_QUIT)
// logs that there is none and marks help as in use; HELP_QUIT tells the engine the application
// no longer needs help and ends that. FALSE without an application object.
BOOL WinHelp(DWORD_PTR data, UINT command);

// The program's entry into the framework: creates the QApplication (from the program's name
// only, so that command-line arguments change nothing), then runs the application object's
// start-up hook and, if it returns TRUE, the message loop. Returns the process exit code: 0
// when the hook ends the program, 1 when there is no application object. When no window can
// be shown (no display), the process says why in one line on standard error and exits with
// kNoWindowExitStatus (see ui/window_system_failure.h).
int RunApplication(int argc, char** argv);

// The same, with `qtArguments` (the program's name first) given to Qt, which reads its own
// options (-platform, -style ...) from them.
int RunApplication(std::vector<std::string> qtArguments);

} // namespace ui
