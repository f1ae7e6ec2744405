// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/command_line.h"
#include "app/compare_run.h"
#include "app/report_run.h"
#include "app/standard_input_copy.h"
#include "app/start_folder.h"
#include "ui/application.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string programName(const std::string& path)
{
    const std::string name = fs::path(path).filename().string();
    return name.empty() ? std::string("slotweave") : name;
}

// Enters the driver's folder when the current one lacks it (see app/start_folder.h). The saved
// bus is named by an absolute path first, so that a relative name keeps its meaning.
void enterStartInFolder()
{
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (error)
        return;
    if (const char* dump = std::getenv("CFGSNAP_DUMP"); dump != nullptr && *dump != '\0')
        setenv("CFGSNAP_DUMP", app::Anchored(dump, current).c_str(), 1);

    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return;
    const auto isFile = [](const fs::path& path) {
        std::error_code ignored;
        return fs::is_regular_file(path, ignored);
    };
    if (const auto folder =
            app::StartInFolder(current, program.parent_path(), SLOTWEAVE_DRIVER_FOLDER_FROM_PROGRAM, isFile))
        fs::current_path(*folder, error);
}

// The report goes to what standard output was when the program started; the service
// installation's diagnostic line, which the startup dialog writes to standard output, goes to
// standard error instead, so that it never lands inside the report.
int runReport(const app::CommandLine& line)
{
    std::fflush(stdout);
    const int reportFd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    std::FILE* report = reportFd >= 0 ? ::fdopen(reportFd, "w") : nullptr;
    if (report == nullptr || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("slotweave: standard output");
        return app::kReportFailed;
    }
    app::ReportRequest request;
    request.json = line.json;
    request.save = line.action == app::CommandLineAction::Save;
    request.output = line.output;
    request.savedBus = line.savedBus;
    request.standardOutput = report;
    const int status = app::RunReport(request, stderr);
    if (std::fclose(report) != 0 && status == app::kReportSucceeded) {
        std::perror("slotweave: standard output");
        return app::kReportFailed;
    }
    return status;
}

// As the report: the comparison goes to what standard output was, the driver's diagnostic
// lines to standard error.
int runCompare(const app::CommandLine& line)
{
    std::fflush(stdout);
    const int outputFd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    std::FILE* output = outputFd >= 0 ? ::fdopen(outputFd, "w") : nullptr;
    if (output == nullptr || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("slotweave: standard output");
        return app::kCompareFailed;
    }
    app::CompareRequest request;
    request.a = line.compared.at(0);
    request.b = line.compared.at(1);
    request.json = line.json;
    request.standardOutput = output;
    const int status = app::RunCompare(request, stderr);
    if (std::fclose(output) != 0 && status != app::kCompareFailed) {
        std::perror("slotweave: standard output");
        return app::kCompareFailed;
    }
    return status;
}

} // namespace

// The command line as Linux programs read it; with no arguments the program runs as it
// always has. Qt's own options go on to Qt.
int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    const app::CommandLine line = app::ParseCommandLine(arguments);
    const std::string program = programName(arguments.empty() ? std::string() : arguments.front());
    switch (line.action) {
    case app::CommandLineAction::Help:
        std::fputs(app::UsageText(program).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case app::CommandLineAction::Version:
        std::fputs(app::VersionText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case app::CommandLineAction::Refuse:
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), line.error.c_str(), app::UsageText(program).c_str());
        return app::kUsageExitStatus;
    case app::CommandLineAction::Run:
    case app::CommandLineAction::Report:
    case app::CommandLineAction::Save:
    case app::CommandLineAction::Compare:
        break;
    }
    if (line.action == app::CommandLineAction::Compare) {
        std::error_code error;
        const fs::path current = fs::current_path(error);
        app::CommandLine anchored = line;
        for (std::string& bus : anchored.compared) {
            if (!error && bus != "-" && bus != app::kLiveBusName)
                bus = app::Anchored(bus, current).string();
        }
        enterStartInFolder();
        return runCompare(anchored);
    }
    if (line.action == app::CommandLineAction::Report || line.action == app::CommandLineAction::Save) {
        // The files named keep their meaning when the start-in folder is entered.
        std::error_code error;
        const fs::path current = fs::current_path(error);
        app::CommandLine anchored = line;
        if (!error && line.output)
            anchored.output = app::Anchored(*line.output, current).string();
        if (!error && line.savedBus && *line.savedBus != "-")
            anchored.savedBus = app::Anchored(*line.savedBus, current).string();
        enterStartInFolder();
        return runReport(anchored);
    }
    // A file argument is served as the environment's saved bus is; standard input through a
    // copy that lasts as long as the window.
    const bool fromStandardInput = line.savedBus && *line.savedBus == "-";
    std::string error;
    const std::optional<app::StandardInputCopy> standardInput =
        fromStandardInput ? app::StandardInputCopy::Make(STDIN_FILENO, error) : std::nullopt;
    if (fromStandardInput) {
        if (!standardInput) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
            return EXIT_FAILURE;
        }
        setenv("CFGSNAP_DUMP", standardInput->path().c_str(), 1);
    } else if (line.savedBus) {
        setenv("CFGSNAP_DUMP", line.savedBus->c_str(), 1);
    }
    enterStartInFolder();
    // Wayland desktops match windows to the desktop entry by this name (X11 ones by the
    // window class, the program's name, which the entry's StartupWMClass gives).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvane.Slotweave"));
    return ui::RunApplication(line.qtArguments);
}
