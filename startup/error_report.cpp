// SPDX-License-Identifier: GPL-2.0-or-later
// The report of a failed step: the step's message, the system's text for the error code on
// one line and an optional detail, replacing whatever the error box held; and the greying of
// the step boxes that the run will now skip.

#include "startup/pci_startup.h"

#include "platform/format_message.h"
#include "startup/error_text.h"
#include "startup/startup_ids.h"
#include "ui/resources.h"

#include <span>

using namespace startup;

std::string CPCIStartup::ErrorText(win32::DWORD code)
{
    char* buffer = nullptr;
    const win32::DWORD length =
        win32::FormatMessageA(win32::FORMAT_MESSAGE_ALLOCATE_BUFFER | win32::FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code,
                              0, reinterpret_cast<win32::LPSTR>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr)
        return FallbackErrorText(code);
    std::string text(buffer, length);
    win32::LocalFree(buffer);
    return MakeSingleLine(std::move(text));
}

std::string CPCIStartup::ComposeReport(win32::DWORD code, ui::UINT messageId, const std::string& detail)
{
    std::string report = ui::LoadString(messageId).value_or(std::string());
    report += "\r\n";
    report += ErrorText(code);
    if (!detail.empty()) {
        report += "\r\n";
        report += detail;
    }
    return report;
}

BoxText CPCIStartup::ComposeReport(win32::DWORD code, ui::UINT messageId, const BoxText& detail)
{
    return {ComposeReport(code, messageId, detail.shown), ComposeReport(code, messageId, detail.full)};
}

void CPCIStartup::ReportError(win32::DWORD code, ui::UINT messageId, const BoxText& detail)
{
    ShowInErrorBox(ComposeReport(code, messageId, detail));
}

namespace {

// The step boxes of the steps that a failure in each state skips, in the order they are greyed.
std::span<const int> SkippedSteps(int failedState)
{
    static constexpr int kAfterOpenManager[] = {kStepInstall, kStepStart, kStepOpenDevice,
                                                kStepScan,    kStepStop,  kStepRemove};
    static constexpr int kAfterInstall[] = {kStepStart, kStepOpenDevice, kStepScan, kStepStop, kStepRemove};
    static constexpr int kAfterStart[] = {kStepOpenDevice, kStepScan, kStepStop};
    static constexpr int kAfterOpenDevice[] = {kStepScan};
    static constexpr int kAfterStop[] = {kStepRemove};
    switch (failedState) {
    case 0:
        return kAfterOpenManager;
    case 1:
        return kAfterInstall;
    case 2:
        return kAfterStart;
    case 3:
        return kAfterOpenDevice;
    case 7:
        return kAfterStop;
    default:
        return {};
    }
}

} // namespace

void CPCIStartup::DisableSkippedSteps(int failedState)
{
    for (int id : SkippedSteps(failedState)) {
        if (ui::Window* box = GetDlgItem(id))
            box->EnableWindow(ui::FALSE);
    }
}
