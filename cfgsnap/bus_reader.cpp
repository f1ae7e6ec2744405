// SPDX-License-Identifier: GPL-2.0-or-later
#include "cfgsnap/bus_reader.h"

#include "cfgsnap/dump_file.h"

#include "platform/win32_errors.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

extern "C" {
#include <pci/pci.h>
}

namespace cfgsnap {
namespace {

constexpr int kHeaderSize = static_cast<int>(kDeviceSpecificOffset);
constexpr int kDeviceSpecificSize = static_cast<int>(kConfigSpaceSize - kDeviceSpecificOffset);

// libpci reports a fatal error through a hook that must not return; its default ends the
// process. Ours jumps back to the step that called into the library, which then fails.
thread_local std::jmp_buf* t_errorJump = nullptr;
// What the library said when it gave up, and the errno of the call that failed, for the report.
thread_local char t_errorText[256];
thread_local int t_errorErrno = 0;

[[noreturn]] void OnLibraryError(char* format, ...)
{
    t_errorErrno = errno;
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(t_errorText, sizeof t_errorText, format, arguments);
    va_end(arguments);
    // Every library call that can report an error runs inside RunGuarded.
    if (t_errorJump == nullptr)
        std::abort();
    std::longjmp(*t_errorJump, 1);
}

void OnLibraryWarning(char* format, ...)
{
    // Warnings concern single functions, which then read as missing or short; the errno of the
    // failed call stays for the caller to judge.
    (void)format;
}

// A failure that says nothing about one function but about this process: the scan as a whole
// fails with it rather than leaving functions out.
std::uint32_t ProcessFailure(int error)
{
    switch (error) {
    case EMFILE:
    case ENFILE:
        return win32::ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return win32::ERROR_NOT_ENOUGH_MEMORY;
    default:
        return 0;
    }
}

using LibraryStep = void (*)(pci_access* access, void* data);

// Runs one step of libpci calls. Nothing with a destructor may live in the frames between
// here and the library, since the error hook jumps over them.
bool RunGuarded(pci_access* access, LibraryStep step, void* data)
{
    std::jmp_buf jump;
    std::jmp_buf* const outer = t_errorJump;
    t_errorJump = &jump;
    if (setjmp(jump) != 0) {
        t_errorJump = outer;
        return false;
    }
    step(access, data);
    t_errorJump = outer;
    return true;
}

void InitAndScan(pci_access* access, void*)
{
    pci_init(access);
    pci_scan_bus(access);
}

struct ReadRequest {
    pci_dev* device;
    ScanRecord* record;
    bool headerRead;
    int headerErrno;
    bool deviceSpecificRead;
};

void ReadConfigSpace(pci_access*, void* data)
{
    auto* request = static_cast<ReadRequest*>(data);
    std::uint8_t* space = request->record->configSpace;
    errno = 0;
    request->headerRead = pci_read_block(request->device, 0, space, kHeaderSize) != 0;
    request->headerErrno = errno;
    // Beyond the header, Linux gives configuration space only to a reader with CAP_SYS_ADMIN.
    request->deviceSpecificRead =
        request->headerRead && pci_read_block(request->device, kHeaderSize, space + kHeaderSize, kDeviceSpecificSize);
    if (request->headerRead && !request->deviceSpecificRead)
        std::memset(space + kHeaderSize, 0, kDeviceSpecificSize);
}

struct Address {
    int domain;
    unsigned bus, device, function;
    auto key() const { return std::tie(domain, bus, device, function); }
};

struct AccessCloser {
    void operator()(pci_access* access) const { pci_cleanup(access); }
};

struct FunctionRead {
    int domain, bus, device, function;
    ConfigSpaceRead* result;
};

// A read that falls short gives nothing at all, so the space is read in the sizes that the
// system gives: the header to anyone, the rest of the first 256 bytes to a reader with rights,
// and the extended space of a PCI Express function.
void ReadOneFunction(pci_access* access, void* data)
{
    auto* request = static_cast<FunctionRead*>(data);
    ConfigSpaceRead& result = *request->result;
    pci_dev* device = pci_get_dev(access, request->domain, request->bus, request->device, request->function);
    if (device == nullptr) {
        result.error = win32::ERROR_NOT_ENOUGH_MEMORY;
        return;
    }
    errno = 0;
    if (pci_read_block(device, 0, result.bytes.data(), kHeaderSize) == 0) {
        const std::uint32_t failure = ProcessFailure(errno);
        result.error = failure != 0 ? failure : win32::ERROR_FILE_NOT_FOUND;
    } else {
        result.count = kHeaderSize;
        if (pci_read_block(device, kHeaderSize, result.bytes.data() + kHeaderSize, kDeviceSpecificSize) != 0) {
            result.count = kConfigSpaceSize;
            constexpr int kExtendedSize = static_cast<int>(kExtendedConfigSpaceSize - kConfigSpaceSize);
            if (pci_read_block(device, static_cast<int>(kConfigSpaceSize), result.bytes.data() + kConfigSpaceSize,
                               kExtendedSize) != 0)
                result.count = kExtendedConfigSpaceSize;
        }
    }
    pci_free_dev(device);
}

} // namespace

ConfigSpaceRead ReadLiveConfigSpace(std::uint32_t busNumber, std::uint32_t slotNumber)
{
    ConfigSpaceRead result;
    FunctionRead request{static_cast<int>(busNumber / 256), static_cast<int>(busNumber % 256),
                         static_cast<int>(DeviceNumber(slotNumber)), static_cast<int>(FunctionNumber(slotNumber)),
                         &result};
    std::unique_ptr<pci_access, AccessCloser> access(pci_alloc());
    access->error = OnLibraryError;
    access->warning = OnLibraryWarning;
    t_errorErrno = 0;
    if (!RunGuarded(
            access.get(), [](pci_access* a, void*) { pci_init(a); }, nullptr)) {
        const std::uint32_t failure = ProcessFailure(t_errorErrno);
        result.error = failure != 0 ? failure : win32::ERROR_NOT_SUPPORTED;
        return result;
    }
    if (!RunGuarded(access.get(), ReadOneFunction, &request) && result.error == 0) {
        const std::uint32_t failure = ProcessFailure(t_errorErrno);
        result.error = failure != 0 ? failure : win32::ERROR_FILE_NOT_FOUND;
    }
    if (result.error != 0)
        result.count = 0;
    return result;
}

ConfigSpaceRead SavedConfigSpace(const BusScan& scan, std::uint32_t busNumber, std::uint32_t slotNumber)
{
    ConfigSpaceRead result;
    // The records are in ascending order of domain, bus, device and function, which is the order
    // of the bus number and then of device and function.
    const auto key = [](std::uint32_t bus, std::uint32_t slot) {
        return std::tuple(bus, DeviceNumber(slot), FunctionNumber(slot));
    };
    const auto wanted = key(busNumber, slotNumber);
    const auto found = std::lower_bound(
        scan.records.begin(), scan.records.end(), wanted,
        [&](const ScanRecord& record, const auto& value) { return key(record.busNumber, record.slotNumber) < value; });
    if (found == scan.records.end() || key(found->busNumber, found->slotNumber) != wanted) {
        result.error = win32::ERROR_FILE_NOT_FOUND;
        return result;
    }
    const auto index = static_cast<std::size_t>(found - scan.records.begin());
    std::memcpy(result.bytes.data(), found->configSpace, kConfigSpaceSize);
    result.count = index < scan.configBytes.size() ? scan.configBytes[index] : kConfigSpaceSize;
    const auto extended =
        std::lower_bound(scan.extended.begin(), scan.extended.end(), index,
                         [](const ExtendedBytes& bytes, std::size_t at) { return bytes.record < at; });
    if (extended != scan.extended.end() && extended->record == index) {
        std::memcpy(result.bytes.data() + kConfigSpaceSize, extended->bytes.data(), extended->bytes.size());
        result.count = kExtendedConfigSpaceSize;
    }
    return result;
}

BusScan ReadBus(const char* dumpPath)
{
    BusScan scan;
    if (dumpPath != nullptr) {
        DumpFile dump = ReadDumpFile(dumpPath);
        scan.records = std::move(dump.records);
        scan.configBytes = std::move(dump.configBytes);
        scan.extended = std::move(dump.extended);
        scan.error = dump.error;
        scan.reason = std::move(dump.reason);
        return scan;
    }

    std::unique_ptr<pci_access, AccessCloser> access(pci_alloc());
    access->error = OnLibraryError;
    access->warning = OnLibraryWarning;
    t_errorErrno = 0;
    t_errorText[0] = '\0';
    if (!RunGuarded(access.get(), InitAndScan, nullptr)) {
        const std::uint32_t failure = ProcessFailure(t_errorErrno);
        scan.error = failure != 0 ? failure : win32::ERROR_NOT_SUPPORTED;
        scan.reason = std::string("the live bus: ") + t_errorText;
        return scan;
    }

    struct Function {
        Address address;
        ScanRecord record;
        std::uint16_t configBytes;
    };
    std::vector<Function> functions;
    for (pci_dev* device = access->devices; device != nullptr; device = device->next) {
        ScanRecord record{};
        ReadRequest request{device, &record, false, 0, false};
        if (!RunGuarded(access.get(), ReadConfigSpace, &request) || !request.headerRead) {
            if (const std::uint32_t failure = ProcessFailure(request.headerErrno); failure != 0) {
                scan.error = failure;
                scan.reason = "the live bus: a function's configuration space could not be opened: " +
                              std::string(std::strerror(request.headerErrno));
                return scan;
            }
            continue;
        }
        const Address address{device->domain, device->bus, device->dev, device->func};
        record.slotNumber = MakeSlotNumber(address.device, address.function);
        record.busNumber = static_cast<std::uint32_t>(address.domain) * 256u + address.bus;
        functions.push_back(Function{
            address, record, static_cast<std::uint16_t>(request.deviceSpecificRead ? kConfigSpaceSize : kHeaderSize)});
    }
    std::stable_sort(functions.begin(), functions.end(),
                     [](const auto& a, const auto& b) { return a.address.key() < b.address.key(); });

    scan.records.reserve(functions.size());
    scan.configBytes.reserve(functions.size());
    for (const Function& function : functions) {
        scan.records.push_back(function.record);
        scan.configBytes.push_back(function.configBytes);
    }
    return scan;
}

} // namespace cfgsnap
