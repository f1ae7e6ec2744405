// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/command_line.h"

#include <array>
#include <string_view>

namespace app {
namespace {

enum class Value {
    None,     // a flag
    Separate, // -option value
    Attached, // -option=value
    Either,   // either form
};

struct QtOption {
    std::string_view name; // without its leading dash
    Value value;
};

// The options that QCoreApplication, QGuiApplication, QApplication and the X11 platform take
// from the command line in Qt 6, in the forms Qt reads them; Qt takes each with one dash or two.
constexpr std::array kQtOptions{
    QtOption{"platform", Value::Separate},
    QtOption{"platformpluginpath", Value::Separate},
    QtOption{"platformtheme", Value::Separate},
    QtOption{"plugin", Value::Separate},
    QtOption{"qwindowgeometry", Value::Separate},
    QtOption{"qwindowicon", Value::Separate},
    QtOption{"qwindowtitle", Value::Separate},
    QtOption{"session", Value::Separate},
    QtOption{"display", Value::Separate},
    QtOption{"geometry", Value::Separate},
    QtOption{"name", Value::Separate},
    QtOption{"visual", Value::Separate},
    QtOption{"style", Value::Either},
    QtOption{"stylesheet", Value::Either},
    QtOption{"qmljsdebugger", Value::Attached},
    QtOption{"reverse", Value::None},
    QtOption{"widgetcount", Value::None},
    QtOption{"nograb", Value::None},
    QtOption{"dograb", Value::None},
};

// The option `name` stands for, and whether it still needs the next argument as its value.
const QtOption* findQtOption(std::string_view name, bool& needsNext)
{
    const std::size_t equals = name.find('=');
    const bool attached = equals != std::string_view::npos;
    const std::string_view bare = name.substr(0, equals);
    for (const QtOption& option : kQtOptions) {
        if (option.name != bare)
            continue;
        const bool fits = attached ? (option.value == Value::Attached || option.value == Value::Either)
                                   : option.value != Value::Attached;
        if (!fits)
            return nullptr;
        needsNext = !attached && (option.value == Value::Separate || option.value == Value::Either);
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
    bool report = false;
    std::optional<std::string> saveTo;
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
        if (argument == "--report") {
            report = true;
            continue;
        }
        if (argument == "--save" || argument.starts_with("--save=")) {
            if (saveTo)
                return refuse(std::move(line), "only one file can be saved to: '" + argument + "'");
            if (argument.starts_with("--save=")) {
                saveTo = argument.substr(std::string_view("--save=").size());
            } else {
                if (i + 1 >= arguments.size())
                    return refuse(std::move(line), "option '" + argument + "' needs a value");
                saveTo = arguments[++i];
            }
            if (saveTo->empty())
                return refuse(std::move(line), "option '" + argument + "' needs a file name, or '-'");
            continue;
        }
        if (argument == "--compare") {
            if (!line.compared.empty())
                return refuse(std::move(line), "only two buses can be compared at a time");
            if (i + 2 >= arguments.size())
                return refuse(std::move(line), "option '--compare' needs two buses: saved buses, '-' or 'live'");
            line.compared = {arguments[i + 1], arguments[i + 2]};
            i += 2;
            continue;
        }
        if (argument == "--json") {
            line.json = true;
            continue;
        }
        if (argument == "-o" || argument == "--output" || argument.starts_with("--output=")) {
            if (line.output)
                return refuse(std::move(line), "only one output file can be written: '" + argument + "'");
            if (argument.starts_with("--output=")) {
                line.output = argument.substr(std::string_view("--output=").size());
            } else {
                if (i + 1 >= arguments.size())
                    return refuse(std::move(line), "option '" + argument + "' needs a value");
                line.output = arguments[++i];
            }
            if (line.output->empty())
                return refuse(std::move(line), "option '" + argument + "' needs a file name");
            continue;
        }
        const std::string_view name = std::string_view(argument).substr(argument.starts_with("--") ? 2 : 1);
        bool needsNext = false;
        if (findQtOption(name, needsNext) == nullptr)
            return refuse(std::move(line), "unknown option '" + argument + "'");
        line.qtArguments.push_back(argument);
        if (needsNext) {
            if (i + 1 >= arguments.size())
                return refuse(std::move(line), "option '" + argument + "' needs a value");
            line.qtArguments.push_back(arguments[++i]);
        }
    }
    if (!line.compared.empty()) {
        if (report || saveTo)
            return refuse(std::move(line), "option '--compare' goes with neither '--report' nor '--save'");
        if (line.output)
            return refuse(std::move(line), "option '-o' only goes with '--report'");
        if (line.savedBus)
            return refuse(std::move(line), "option '--compare' names its two buses itself: '" + *line.savedBus + "'");
        line.action = CommandLineAction::Compare;
        return line;
    }
    if (report && saveTo) {
        return refuse(std::move(line), "options '--report' and '--save' do not go together");
    } else if (saveTo) {
        if (line.json)
            return refuse(std::move(line), "option '--json' only goes with '--report'");
        if (line.output)
            return refuse(std::move(line), "option '-o' only goes with '--report'");
        line.action = CommandLineAction::Save;
        if (*saveTo != "-")
            line.output = std::move(saveTo);
    } else if (report) {
        line.action = CommandLineAction::Report;
    } else if (line.json) {
        return refuse(std::move(line), "option '--json' only goes with '--report'");
    } else if (line.output) {
        return refuse(std::move(line), "option '-o' only goes with '--report'");
    }
    return line;
}

std::string UsageText(const std::string& program)
{
    return "Usage: " + program +
           " [OPTION]... [DUMP-FILE]\n"
           "  or:  " +
           program +
           " --report [--json] [-o FILE] [DUMP-FILE]\n"
           "  or:  " +
           program +
           " --save FILE [DUMP-FILE]\n"
           "  or:  " +
           program +
           " --compare A B [--json]\n"
           "Show what is on this machine's PCI bus, or on the saved bus in DUMP-FILE\n"
           "(as written by lspci -x, -xxx or -xxxx; '-' reads it from standard input).\n"
           "\n"
           "  -h, --help         print this help and exit\n"
           "      --version      print the version and exit\n"
           "      --report       print every function decoded, in the layout of lspci -vvv,\n"
           "                     without a window; exit 0 on success, 1 when the run failed\n"
           "      --json         with --report: print JSON (see the report format in the\n"
           "                     documentation) instead of text\n"
           "  -o, --output=FILE  with --report: write to FILE instead of standard output\n"
           "      --save=FILE    write the bus to FILE ('-': standard output) as a saved bus,\n"
           "                     in the layout of lspci -D -xxxx, without a window; exit 0\n"
           "                     on success, 1 when the run failed\n"
           "      --compare A B  compare two buses (saved buses, '-' or 'live' for this\n"
           "                     machine's) register by register; with --json as JSON;\n"
           "                     exit 0 when equal, 1 when they differ, 2 on trouble\n"
           "\n"
           "Qt's own options (-platform, -style, -display, -reverse, ...) are passed to Qt.\n"
           "The driver file is remembered per user; see slotweave(1).\n";
}

std::string VersionText()
{
    return "slotweave " SLOTWEAVE_VERSION "\n";
}

} // namespace app
