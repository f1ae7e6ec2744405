// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/command_line.h"

#include <array>
#include <string_view>

namespace app {
namespace {

struct QtOption {
    std::string_view name; // without its leading dash
    bool takesValue;
};

// The options that QGuiApplication and QApplication take from the command line (Qt 6 on X11 and
// Wayland). Qt accepts each with one dash or two; those with a value also as name=value.
constexpr std::array kQtOptions{
    QtOption{"platform", true},        QtOption{"platformpluginpath", true},
    QtOption{"platformtheme", true},   QtOption{"plugin", true},
    QtOption{"qwindowgeometry", true}, QtOption{"qwindowicon", true},
    QtOption{"qwindowtitle", true},    QtOption{"session", true},
    QtOption{"display", true},         QtOption{"geometry", true},
    QtOption{"style", true},           QtOption{"stylesheet", true},
    QtOption{"qmljsdebugger", true},   QtOption{"reverse", false},
    QtOption{"widgetcount", false},
};

const QtOption* findQtOption(std::string_view name, bool& valueAttached)
{
    const std::size_t equals = name.find('=');
    valueAttached = equals != std::string_view::npos;
    const std::string_view bare = name.substr(0, equals);
    for (const QtOption& option : kQtOptions) {
        if (option.name == bare && (option.takesValue || !valueAttached))
            return &option;
    }
    return nullptr;
}

CommandLine refuse(CommandLine line, std::string error)
{
    line.action = CommandLineAction::Refuse;
    line.error = std::move(error);
    return line;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    line.qtArguments.push_back(arguments.empty() ? std::string("slotweave") : arguments.front());
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool isOption = !optionsEnded && argument.size() > 1 && argument.front() == '-';
        if (!isOption) {
            if (line.savedBus)
                return refuse(std::move(line), "only one saved bus can be shown at a time: '" + argument + "'");
            line.savedBus = argument;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            line.action = CommandLineAction::Help;
            return line;
        }
        if (argument == "--version") {
            line.action = CommandLineAction::Version;
            return line;
        }
        const std::string_view name = std::string_view(argument).substr(argument.starts_with("--") ? 2 : 1);
        bool valueAttached = false;
        const QtOption* option = findQtOption(name, valueAttached);
        if (option == nullptr)
            return refuse(std::move(line), "unknown option '" + argument + "'");
        line.qtArguments.push_back(argument);
        if (option->takesValue && !valueAttached) {
            if (i + 1 >= arguments.size())
                return refuse(std::move(line), "option '" + argument + "' needs a value");
            line.qtArguments.push_back(arguments[++i]);
        }
    }
    return line;
}

std::string UsageText(const std::string& program)
{
    return "Usage: " + program +
           " [OPTION]... [DUMP-FILE]\n"
           "Show what is on this machine's PCI bus, or on the saved bus in DUMP-FILE\n"
           "(as written by lspci -x, -xxx or -xxxx).\n"
           "\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "\n"
           "Qt's own options (-platform, -style, -display, -reverse, ...) are passed to Qt.\n"
           "The driver file is remembered per user; see slotweave(1).\n";
}

std::string VersionText()
{
    return "slotweave " SLOTWEAVE_VERSION "\n";
}

} // namespace app
