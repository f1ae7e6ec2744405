// SPDX-License-Identifier: GPL-2.0-or-later
// The run: one pass through the driver's life cycle, as a state machine on the GUI thread.
//
//  0 open manager   1 install   2 start   3 open device   4 scan   5 display
//  6 close device   7 stop      8 remove  9 finish        10 report a failure
//
// A failing state records the last error and its message and goes to 10, which reports and
// continues at resumeState: the clean-up that matches what has been set up so far.

#include "startup/pci_startup.h"

#include "browser/browser_sheet.h"
#include "browser/device_fields.h"
#include "browser/device_page.h"
#include "browser/dump_line.h"
#include "browser/format_text.h"
#include "browser/index_page.h"

#include "platform/driver_host_location.h"
#include "platform/file_api.h"
#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/service_elevation.h"
#include "platform/service_manager.h"
#include "platform/win32_errors.h"
#include "registry/registry_string.h"
#include "startup/elevation_note.h"
#include "startup/run_event_pump.h"
#include "startup/scan_failure_text.h"
#include "startup/start_failure.h"
#include "startup/startup_ids.h"
#include "ui/resources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

using namespace win32;
using namespace startup;

namespace {

enum RunState {
    kOpenManager = 0,
    kInstall = 1,
    kStart = 2,
    kOpenDevice = 3,
    kScan = 4,
    kDisplay = 5,
    kCloseDevice = 6,
    kStop = 7,
    kRemove = 8,
    kFinish = 9,
    kReport = 10,
};

// Where a run goes once the user asked to end it: straight to the clean-up that the steps done
// so far need (`cleanUp`), closing an open device first and showing no sheet.
int StateAfterEndRequest(int state, int cleanUp)
{
    switch (state) {
    case kInstall:
    case kStart:
    case kOpenDevice:
        return cleanUp;
    case kScan:
        return kCloseDevice;
    case kDisplay:
        return kStop;
    default:
        return state;
    }
}

// The driver need not fill the device-specific bytes; what it leaves must read as zero, never
// as the previous function's bytes.
void ClearDeviceSpecificBytes(cfgsnap::ScanRecord& record)
{
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    std::memset(bytes + cfgsnap::kRecordDeviceSpecificBegin, 0,
                cfgsnap::kRecordDeviceSpecificEnd - cfgsnap::kRecordDeviceSpecificBegin);
}

// The tab title of a function: bus, device and function numbers in decimal.
std::string PageCaption(const cfgsnap::ScanRecord& record)
{
    return browser::FormatText("%u:%u:%u", record.busNumber, cfgsnap::DeviceNumber(record.slotNumber),
                               cfgsnap::FunctionNumber(record.slotNumber));
}

// How many functions the driver read in all; 0 when it does not say.
unsigned DriverFunctionCount(HANDLE device)
{
    const DWORD error = GetLastError();
    std::uint32_t count = 0;
    DWORD returned = 0;
    const bool answered = DeviceIoControl(device, cfgsnap::IOCTL_SCAN_FUNCTION_COUNT, nullptr, 0, &count, sizeof count,
                                          &returned, nullptr) &&
                          returned == sizeof count;
    SetLastError(error);
    return answered ? count : 0;
}

// Painting the sheet needs memory of its own (the window's backing store, glyph caches, the
// pages' controls), and Qt only leaves a window black when it finds none. Room for this much is
// asked for before the sheet opens, so that running short is told instead.
constexpr std::size_t kSheetMemoryHeadroom = 64u << 20;

bool HasMemoryHeadroom(std::size_t bytes)
{
    // Reserved address space, never touched: enough to know that the process may grow so far.
    return std::unique_ptr<char[]>(new (std::nothrow) char[bytes]) != nullptr;
}

} // namespace

BOOL CPCIStartup::ScanBus(HANDLE device, cfgsnap::ScanRecord& buffer, CSlotweaveDlg& sheet, CIndex& indexPage,
                          BoxText& failureDetail, ScanTally& tally)
{
    m_stepScan.SetCheck(ui::BST_CHECKED);
    m_progress.SetRange(0, 3);
    m_progress.ShowWindow(ui::SW_SHOW);
    m_progress.StepIt();

    DWORD returned = 0;
    ClearDeviceSpecificBytes(buffer);
    if (!DeviceIoControl(device, cfgsnap::IOCTL_SCAN_FIRST, nullptr, 0, &buffer, sizeof buffer, &returned, nullptr)) {
        const char* dump = std::getenv("CFGSNAP_DUMP");
        failureDetail = SavedBusRefusal(ScanFailureText(device), dump != nullptr ? dump : "");
        return FALSE;
    }

    sheet.AddPage(&indexPage);
    for (;;) {
        // Device pages release themselves once their windows are gone; until the sheet holds
        // one, a failed allocation must not leak it.
        auto page = std::make_unique<PCIData>(PageCaption(buffer));
        std::memcpy(&page->m_record, &buffer, sizeof buffer);
        // The driver's count says how much of the record it read; the page marks the rest.
        page->m_recordBytes = returned;
        sheet.AddPage(page.get());
        page.release();
        ++tally.functions;
        if (browser::ReadDumpLineCount(returned) < static_cast<int>(browser::kDumpValueCount))
            ++tally.headerOnly;
        ClearDeviceSpecificBytes(buffer);
        // Any FALSE from the next request is the end of the bus.
        if (!DeviceIoControl(device, cfgsnap::IOCTL_SCAN_NEXT, nullptr, 0, &buffer, sizeof buffer, &returned, nullptr))
            break;
        // A record past the most a bus can hold: the driver's list does not end.
        if (tally.functions >= kMaxScanFunctions) {
            tally.stoppedEarly = true;
            tally.driverTotal = DriverFunctionCount(device);
            break;
        }
        m_progress.StepIt();
    }
    return TRUE;
}

ui::LRESULT CPCIStartup::OnRun(ui::WPARAM, ui::LPARAM)
{
    CIndex indexPage;
    int state = kOpenManager;
    int resumeState = kFinish;
    int failedState = 0;
    ui::UINT errorMessageId = 0;
    DWORD lastError = 0;
    BoxText errorDetail;
    BoxText scanFailure;
    BoxText settingsReport;
    SC_HANDLE manager = nullptr;
    HANDLE device = INVALID_HANDLE_VALUE;
    cfgsnap::ScanRecord buffer{};
    registry::CRegistryString driverPath(kStringDriverValueName, HKEY_CURRENT_USER);
    CSlotweaveDlg sheet(kStringCaption, nullptr, 0);

    m_running = TRUE;
    m_endRequested = 0;
    UpdateControls();
    // The dialog stays alive through every wait of the run, and is painted before the first.
    RunEventPump pump(widget());
    ShowWindow(ui::SW_SHOW);
    RunEventPump::PaintWhenOnScreen(widget());

    // The last error is taken first, before anything else can replace it.
    const auto fail = [&](ui::UINT messageId) {
        lastError = GetLastError();
        failedState = state;
        errorMessageId = messageId;
        state = kReport;
    };

    while (m_running) {
        switch (state) {
        case kOpenManager:
            m_stepOpenManager.SetCheck(ui::BST_CHECKED);
            manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
            if (manager == nullptr)
                fail(kStringOpenManagerFailed);
            else
                state = kInstall;
            break;

        case kInstall:
            m_stepInstall.SetCheck(ui::BST_CHECKED);
            driverPath.Load(kDefaultDriverPath);
            // Read before anything else can replace it: why the default was taken, if it was.
            settingsReport = SettingsReport(kStringPathNotRead, GetLastError(), driverPath.m_value);
            if (!settingsReport.empty())
                ShowInErrorBox(settingsReport);
            if (!ValidateDriverPath(driverPath.m_value)) {
                fail(kStringInstallFailed);
                errorDetail = m_refusalCause;
            } else if (!InstallDriver(manager, kServiceName, driverPath.m_value.c_str())) {
                fail(kStringInstallFailed);
                errorDetail = driverPath.m_value;
            } else {
                state = kStart;
                resumeState = kRemove;
                const DWORD storeFailure = StoreDriverPath(driverPath.m_value) ? 0 : GetLastError();
                // Why the stored path was not used explains more than that the default could
                // not be stored either, so that stays when both failed.
                if (const BoxText report = SettingsReport(kStringPathNotStored, storeFailure, driverPath.m_value);
                    settingsReport.empty())
                    settingsReport = report;
                // Filling the path edit empties the error box; what the settings had to say stays.
                m_driverPath.SetWindowText(driverPath.m_value);
                if (!settingsReport.empty())
                    ShowInErrorBox(settingsReport);
            }
            break;

        case kStart:
            m_stepStart.SetCheck(ui::BST_CHECKED);
            if (!StartDriver(manager, kServiceName)) {
                fail(kStringStartFailed);
                errorDetail = StartFailureCause(lastError);
            } else {
                state = kOpenDevice;
                resumeState = kStop;
                CloseServiceHandle(manager);
                manager = nullptr;
            }
            break;

        case kOpenDevice:
            m_stepOpenDevice.SetCheck(ui::BST_CHECKED);
            device = CreateFileA(cfgsnap::kDevicePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
            if (device == INVALID_HANDLE_VALUE)
                fail(kStringOpenDeviceFailed);
            else
                state = kScan;
            break;

        case kScan: {
            ScanTally tally;
            try {
                if (!ScanBus(device, buffer, sheet, indexPage, scanFailure, tally)) {
                    fail(kStringNoDevices);
                    errorDetail = scanFailure;
                    resumeState = kCloseDevice;
                } else if (tally.stoppedEarly) {
                    // What was read is still shown; the driver and its host are stopped as ever.
                    const char* dump = std::getenv("CFGSNAP_DUMP");
                    if (dump != nullptr && *dump != '\0' && tally.driverTotal > tally.functions) {
                        // A valid file, only larger than one run shows.
                        SetLastError(ERROR_MORE_DATA);
                        fail(kStringScanStopped);
                        errorDetail =
                            browser::FormatText(ui::LoadString(kStringSavedBusTooLarge).value_or(std::string()),
                                                tally.driverTotal, tally.functions);
                    } else {
                        SetLastError(ERROR_INVALID_DATA);
                        fail(kStringScanStopped);
                        errorDetail = browser::FormatText(
                            ui::LoadString(kStringScanStoppedDetail).value_or(std::string()), tally.functions);
                    }
                    resumeState = kCloseDevice;
                } else {
                    state = kCloseDevice;
                    // Once, in words: why some device-specific bytes read "not read".
                    if (tally.headerOnly > 0) {
                        std::string note =
                            browser::FormatText(ui::LoadString(kStringHeaderOnlyNote).value_or(std::string()),
                                                tally.headerOnly, tally.functions);
                        std::string full = note;
                        if (const auto elevation = platform::RunningServiceElevation(kServiceName)) {
                            if (const std::string why = ElevationNote(*elevation, platform::InstalledDriverImagePath());
                                !why.empty()) {
                                note += "\r\n" + BreakLines(why);
                                full += "\r\n" + why;
                            }
                        }
                        ShowInErrorBox({note, full});
                    }
                }
            } catch (const std::bad_alloc&) {
                // A bus too large for the memory there is: the pages made so far go first, so
                // that the report has room, and the run goes on to its clean-up.
                ReleaseUnshownDevicePages(sheet);
                sheet.RemovePage(&indexPage);
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                fail(kStringNoDevices);
                resumeState = kCloseDevice;
            }
            break;
        }

        case kDisplay:
            // After a failed first request the sheet has no page at all; it is not run then.
            if (sheet.GetPageCount() > 0) {
                ShowWindow(ui::SW_HIDE);
                bool shown = HasMemoryHeadroom(kSheetMemoryHeadroom);
                try {
                    if (shown)
                        sheet.DoModal();
                    // Ctrl+Q in the sheet: the program ends after the clean-up, as Exit would.
                    if (sheet.QuitRequested() && m_endRequested == 0)
                        m_endRequested = ui::IDOK;
                } catch (const std::bad_alloc&) {
                    shown = false;
                }
                ShowWindow(ui::SW_SHOW);
                UpdateWindow();
                // Pages the user never opened never had a window to release them.
                ReleaseUnshownDevicePages(sheet);
                if (!shown) {
                    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                    fail(kStringNotShown);
                    resumeState = kStop;
                    break;
                }
            }
            state = kStop;
            break;

        case kCloseDevice:
            m_progress.ShowWindow(ui::SW_HIDE);
            CloseHandle(device);
            device = INVALID_HANDLE_VALUE;
            state = kDisplay;
            break;

        case kStop:
            manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
            if (manager == nullptr) {
                fail(kStringOpenManagerFailed);
                resumeState = kFinish;
                break;
            }
            m_stepStop.SetCheck(ui::BST_CHECKED);
            if (!StopDriver(manager, kServiceName)) {
                fail(kStringStopFailed);
                resumeState = kFinish;
            } else {
                state = kRemove;
            }
            break;

        case kRemove:
            m_stepRemove.SetCheck(ui::BST_CHECKED);
            if (!RemoveDriver(manager, kServiceName)) {
                fail(kStringRemoveFailed);
                resumeState = kFinish;
            } else {
                state = kFinish;
            }
            break;

        case kFinish:
            m_running = FALSE;
            break;

        case kReport:
        default:
            ReportError(lastError, errorMessageId, errorDetail);
            // A detail belongs to the report it was made for, never to a later failure's.
            errorDetail = {};
            DisableSkippedSteps(failedState);
            state = resumeState;
            break;
        }
        if (m_endRequested != 0)
            state = StateAfterEndRequest(state, resumeState);
    }

    if (manager != nullptr)
        CloseServiceHandle(manager);
    // Every path through a scan shows the sheet, which releases its pages; this covers any other.
    ReleaseUnshownDevicePages(sheet);
    m_status.SetWindowText(ui::LoadString(kStringProcessingComplete).value_or(std::string()));
    UpdateControls();
    // Exit or the close box during the run: the run has cleaned up, now the dialog ends.
    if (m_endRequested != 0)
        EndDialog(m_endRequested);
    return 0;
}
