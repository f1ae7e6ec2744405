// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/report_run.h"

#include "app/report_output.h"
#include "browser/lspci_names.h"
#include "cfgsnap/cfgsnap_ioctl.h"
#include "cfgsnap/dump_file.h"
#include "cfgsnap/function_facts.h"
#include "decode/decode_function.h"
#include "decode/format_text.h"
#include "decode/render_json.h"
#include "decode/render_saved.h"
#include "decode/render_text.h"
#include "decode/saved_details.h"
#include "pciids/pci_tables.h"
#include "platform/file_api.h"
#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/service_manager.h"
#include "platform/win32_errors.h"
#include "registry/registry_string.h"
#include "startup/driver_path_check.h"
#include "startup/pci_startup.h"
#include "startup/scan_failure_text.h"
#include "startup/startup_ids.h"
#include "ui/resources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

using namespace win32;

namespace app {
namespace {

// The saved bus's name for standard input, as programs of the shell take it.
constexpr const char* kStandardInputName = "-";

// Written out whenever this much has gathered: a few functions' worth.
constexpr std::size_t kFlushSize = 64 * 1024;

// "Orvane Widget 3000 (rev 01)": the names of the built-in tables, numbers where they have none.
std::string FunctionTitle(const std::uint8_t* config)
{
    const auto vendor = static_cast<std::uint16_t>(config[0] | config[1] << 8);
    const auto device = static_cast<std::uint16_t>(config[2] | config[3] << 8);
    std::string shortName;
    std::string vendorName;
    std::string chipName;
    std::string description;
    std::string title = pciids::LookupVendor(vendor, shortName, vendorName) && !vendorName.empty()
                            ? vendorName
                            : decode::FormatText("Vendor %04x", vendor);
    title += ' ';
    if (pciids::LookupDevice(vendor, device, chipName, description) && !(chipName.empty() && description.empty()))
        title += description.empty() ? chipName : chipName.empty() ? description : chipName + " " + description;
    else
        title += decode::FormatText("Device %04x", device);
    title += decode::FormatText(" (rev %02x)", config[8]);
    return title;
}

class ReportWriter {
public:
    // With `collect`, each function's bytes go there and nothing is written.
    explicit ReportWriter(const ReportRequest& request, std::vector<compare::BusFunction>* collect = nullptr)
        : m_json(request.json && !request.save && collect == nullptr), m_save(request.save), m_collect(collect),
          m_output(request.output, request.standardOutput)
    {
        if (m_json)
            decode::AppendJsonBegin(m_pending);
    }

    [[nodiscard]] const ReportOutput& output() const { return m_output; }

    // Whether every address is written with its domain, as lspci does once a bus has any
    // function outside domain 0.
    void showDomains(const std::vector<cfgsnap::ScanRecord>& records)
    {
        m_withDomain = std::any_of(records.begin(), records.end(),
                                   [](const cfgsnap::ScanRecord& record) { return record.busNumber >= 256; });
    }

    // One function of the live bus: its record as the scan gave it, and the driver's answer for
    // its whole space.
    void addLive(const cfgsnap::ScanRecord& record, DWORD recordBytes, HANDLE device)
    {
        const cfgsnap::ConfigSpaceRequest request{record.slotNumber, record.busNumber};
        DWORD returned = 0;
        // A driver without the request knows no facts: they read "not known".
        std::optional<cfgsnap::FunctionFacts> facts;
        if (DeviceIoControl(device, cfgsnap::IOCTL_READ_FUNCTION_FACTS,
                            const_cast<cfgsnap::ConfigSpaceRequest*>(&request), sizeof request, m_facts.data(),
                            static_cast<DWORD>(m_facts.size()), &returned, nullptr))
            facts =
                cfgsnap::DecodeFacts(std::string_view(m_facts.data(), std::min<std::size_t>(returned, m_facts.size())));
        const cfgsnap::FunctionFacts* known = facts ? &*facts : nullptr;
        if (DeviceIoControl(device, cfgsnap::IOCTL_READ_CONFIG_SPACE,
                            const_cast<cfgsnap::ConfigSpaceRequest*>(&request), sizeof request, m_space, sizeof m_space,
                            &returned, nullptr)) {
            add(record, std::span<const std::uint8_t>(m_space, std::min<std::size_t>(returned, sizeof m_space)), known);
            return;
        }
        // A driver without the request: the record's bytes, as far as the scan read them.
        const std::size_t header = offsetof(cfgsnap::ScanRecord, configSpace);
        const std::size_t count =
            recordBytes > header ? std::min<std::size_t>(recordBytes - header, cfgsnap::kConfigSpaceSize) : 0;
        add(record, std::span<const std::uint8_t>(record.configSpace, count), known);
    }

    // One function of a saved bus, read from its file: the record and what lies past it.
    // `facts`: what its detail lines said, or null for a function without any.
    void addSaved(const cfgsnap::ScanRecord& record, std::size_t recordBytes, const cfgsnap::ExtendedBytes* extended,
                  const cfgsnap::FunctionFacts* facts)
    {
        if (extended == nullptr) {
            add(record, std::span<const std::uint8_t>(record.configSpace, recordBytes), facts);
            return;
        }
        std::memcpy(m_space, record.configSpace, cfgsnap::kConfigSpaceSize);
        std::memcpy(m_space + cfgsnap::kConfigSpaceSize, extended->bytes.data(), extended->bytes.size());
        add(record, std::span<const std::uint8_t>(m_space, cfgsnap::kExtendedConfigSpaceSize), facts);
    }

    // Writes the rest and puts the output in place. A run that failed writes out on standard
    // output what it read (a whole JSON document, if one), but never replaces a file.
    [[nodiscard]] bool finish(bool runSucceeded)
    {
        if (m_json)
            decode::AppendJsonEnd(m_pending);
        if (!runSucceeded && m_output.toFile())
            return false;
        flush();
        return m_output.commit();
    }

private:
    void add(const cfgsnap::ScanRecord& record, std::span<const std::uint8_t> read, const cfgsnap::FunctionFacts* facts)
    {
        if (m_collect != nullptr) {
            m_collect->push_back(
                {{record.busNumber / 256, record.busNumber % 256, cfgsnap::DeviceNumber(record.slotNumber),
                  cfgsnap::FunctionNumber(record.slotNumber)},
                 std::vector<std::uint8_t>(read.begin(), read.end())});
            return;
        }
        if (m_save) {
            addSavedLayout(record, read, facts);
            return;
        }
        const decode::DecodedFunction decoded = decode::DecodeFunction(read.data(), read.size());
        decode::RenderedFunction function;
        function.address = {record.busNumber / 256, record.busNumber % 256, cfgsnap::DeviceNumber(record.slotNumber),
                            cfgsnap::FunctionNumber(record.slotNumber)};
        function.title = FunctionTitle(record.configSpace);
        function.bytes = read;
        function.decoded = &decoded;
        function.withDomain = m_withDomain;
        function.facts = facts;
        if (m_json)
            decode::AppendJsonFunction(m_pending, function, m_count == 0);
        else
            decode::AppendFunctionText(m_pending, function);
        ++m_count;
        if (m_pending.size() >= kFlushSize)
            flush();
    }

    // The function as a saved bus holds it: the detail lines of what is known of it and every
    // byte read, no decoding.
    void addSavedLayout(const cfgsnap::ScanRecord& record, std::span<const std::uint8_t> read,
                        const cfgsnap::FunctionFacts* facts)
    {
        decode::SavedFunction function;
        function.address = {record.busNumber / 256, record.busNumber % 256, cfgsnap::DeviceNumber(record.slotNumber),
                            cfgsnap::FunctionNumber(record.slotNumber)};
        function.names = m_names.addressLineNames(read);
        function.details = decode::SavedDetailLines(read, facts);
        function.bytes = read;
        decode::AppendSavedFunction(m_pending, function);
        if (m_pending.size() >= kFlushSize)
            flush();
    }

    void flush()
    {
        (void)m_output.write(m_pending);
        m_pending.clear();
    }

    bool m_json;
    bool m_save;
    std::vector<compare::BusFunction>* m_collect;
    browser::LspciNames m_names;
    bool m_withDomain = false;
    ReportOutput m_output;
    std::string m_pending;
    std::size_t m_count = 0;
    std::uint8_t m_space[cfgsnap::kExtendedConfigSpaceSize];
    std::vector<char> m_facts = std::vector<char>(cfgsnap::kFunctionFactsSize);
};

// The scan as the startup dialog performs it, each record handed to the writer at once.
// FALSE when the first request failed; `stoppedAt` is the number of functions reported when the
// driver's list went on past the most a bus can hold, else 0.
BOOL ScanBus(HANDLE device, ReportWriter& writer, std::string& failureDetail, std::size_t& stoppedAt)
{
    cfgsnap::ScanRecord buffer{};
    auto* raw = reinterpret_cast<unsigned char*>(&buffer);
    const auto clear = [&] {
        std::memset(raw + cfgsnap::kRecordDeviceSpecificBegin, 0,
                    cfgsnap::kRecordDeviceSpecificEnd - cfgsnap::kRecordDeviceSpecificBegin);
    };
    DWORD returned = 0;
    clear();
    if (!DeviceIoControl(device, cfgsnap::IOCTL_SCAN_FIRST, nullptr, 0, &buffer, sizeof buffer, &returned, nullptr)) {
        failureDetail = startup::ScanFailureText(device);
        return FALSE;
    }
    // The records first, as the window's scan takes them (no real machine has more functions
    // than one whole PCI domain); then each function's whole space, asked for one at a time.
    constexpr unsigned kMaxFunctions = 256 * 32 * 8;
    std::vector<cfgsnap::ScanRecord> records;
    std::vector<DWORD> counts;
    do {
        records.push_back(buffer);
        counts.push_back(returned);
        clear();
    } while (records.size() < kMaxFunctions &&
             DeviceIoControl(device, cfgsnap::IOCTL_SCAN_NEXT, nullptr, 0, &buffer, sizeof buffer, &returned, nullptr));
    // What was read is still reported, and the run tells that the list did not end.
    stoppedAt = records.size() >= kMaxFunctions && DeviceIoControl(device, cfgsnap::IOCTL_SCAN_NEXT, nullptr, 0,
                                                                   &buffer, sizeof buffer, &returned, nullptr)
                    ? records.size()
                    : 0;
    writer.showDomains(records);
    for (std::size_t i = 0; i < records.size(); ++i)
        writer.addLive(records[i], counts[i], device);
    return TRUE;
}

// The dialog's texts break their lines as Windows does; a terminal's lines end in "\n".
std::string OneLineBreaks(const std::string& text)
{
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        lines.push_back(text[i]);
    }
    return lines;
}

class Run {
public:
    explicit Run(std::FILE* errors) : m_errors(errors) {}

    // The step's message, the system's text for the last error and the detail, as the startup
    // dialog's error box shows them, on standard error.
    void report(ui::UINT messageId, const std::string& detail = {})
    {
        const DWORD code = GetLastError();
        const std::string text = OneLineBreaks(CPCIStartup::ComposeReport(code, messageId, detail));
        std::fprintf(m_errors, "slotweave: %s\n", text.c_str());
        m_failed = true;
    }
    void fail(const std::string& text)
    {
        std::fprintf(m_errors, "slotweave: %s\n", text.c_str());
        m_failed = true;
    }
    [[nodiscard]] bool failed() const { return m_failed; }

private:
    std::FILE* m_errors;
    bool m_failed = false;
};

// Install, start, open, scan, close, stop and remove, each undone as far as it was done.
void RunLifeCycle(Run& run, ReportWriter& writer)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr) {
        run.report(startup::kStringOpenManagerFailed);
        return;
    }
    registry::CRegistryString driverPath(startup::kStringDriverValueName, HKEY_CURRENT_USER);
    driverPath.Load(startup::kDefaultDriverPath);
    // No one can be asked for another file here: a refused path ends the run.
    if (const auto refusal = startup::DriverFileRefusal(driverPath.m_value)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        run.report(startup::kStringInstallFailed,
                   ui::LoadString(*refusal).value_or(std::string()) + ": " + driverPath.m_value);
        CloseServiceHandle(manager);
        return;
    }
    if (!CPCIStartup::InstallDriver(manager, startup::kServiceName, driverPath.m_value.c_str())) {
        run.report(startup::kStringInstallFailed, driverPath.m_value);
        CloseServiceHandle(manager);
        return;
    }
    bool started = CPCIStartup::StartDriver(manager, startup::kServiceName);
    if (!started) {
        run.report(startup::kStringStartFailed);
    } else {
        CloseServiceHandle(manager);
        manager = nullptr;
        const HANDLE device =
            CreateFileA(cfgsnap::kDevicePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (device == INVALID_HANDLE_VALUE) {
            run.report(startup::kStringOpenDeviceFailed);
        } else {
            std::string failure;
            std::size_t stoppedAt = 0;
            if (!ScanBus(device, writer, failure, stoppedAt)) {
                run.report(startup::kStringNoDevices, failure);
            } else if (stoppedAt != 0) {
                SetLastError(ERROR_INVALID_DATA);
                run.report(startup::kStringScanStopped,
                           decode::FormatText(ui::LoadString(startup::kStringScanStoppedDetail).value_or(std::string()),
                                              static_cast<unsigned>(stoppedAt)));
            }
            CloseHandle(device);
        }
        manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        if (manager == nullptr) {
            run.report(startup::kStringOpenManagerFailed);
            return;
        }
        if (!CPCIStartup::StopDriver(manager, startup::kServiceName)) {
            run.report(startup::kStringStopFailed);
            CloseServiceHandle(manager);
            return;
        }
    }
    if (!CPCIStartup::RemoveDriver(manager, startup::kServiceName))
        run.report(startup::kStringRemoveFailed);
    CloseServiceHandle(manager);
}

// A saved bus taken whole or refused by the strict reader, as the driver would take it.
void ReadSavedBus(Run& run, ReportWriter& writer, const std::string& path)
{
    const cfgsnap::DumpFile dump = path == kStandardInputName ? cfgsnap::ReadDumpStream(STDIN_FILENO, "standard input")
                                                              : cfgsnap::ReadDumpFile(path.c_str());
    if (dump.error != 0) {
        SetLastError(dump.error);
        run.report(startup::kStringNoDevices, dump.reason);
        return;
    }
    writer.showDomains(dump.records);
    auto extended = dump.extended.begin();
    auto facts = dump.facts.begin();
    for (std::size_t i = 0; i < dump.records.size(); ++i) {
        const bool hasExtended = extended != dump.extended.end() && extended->record == i;
        const bool hasFacts = facts != dump.facts.end() && facts->record == i;
        const std::size_t count = i < dump.configBytes.size() ? dump.configBytes[i] : cfgsnap::kConfigSpaceSize;
        writer.addSaved(dump.records[i], count, hasExtended ? &*extended : nullptr, hasFacts ? &facts->facts : nullptr);
        if (hasExtended)
            ++extended;
        if (hasFacts)
            ++facts;
    }
}

} // namespace

int RunReport(const ReportRequest& request, std::FILE* errors)
{
    Run run(errors);
    ReportWriter writer(request);
    if (!writer.output().ok()) {
        run.fail(writer.output().error());
        return kReportFailed;
    }
    if (request.savedBus)
        ReadSavedBus(run, writer, *request.savedBus);
    else
        RunLifeCycle(run, writer);
    const bool succeeded = !run.failed();
    if (!writer.finish(succeeded) && succeeded) {
        run.fail(writer.output().error());
        return kReportFailed;
    }
    return succeeded ? kReportSucceeded : kReportFailed;
}

bool ReadWholeBus(const std::optional<std::string>& savedBus, std::vector<compare::BusFunction>& bus, std::FILE* errors)
{
    Run run(errors);
    const ReportRequest request;
    ReportWriter writer(request, &bus);
    if (savedBus)
        ReadSavedBus(run, writer, *savedBus);
    else
        RunLifeCycle(run, writer);
    return !run.failed();
}

} // namespace app
