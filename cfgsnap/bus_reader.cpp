// SPDX-License-Identifier: GPL-2.0-or-later
#include "cfgsnap/bus_reader.h"

#include "cfgsnap/dump_file.h"
#include "cfgsnap/library_guard.h"

#include "platform/win32_errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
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
    AccessHandle access(pci_alloc());
    InstallLibraryHooks(access.get());
    if (!RunGuarded(
            access.get(), [](pci_access* a, void*) { pci_init(a); }, nullptr)) {
        const std::uint32_t failure = ProcessFailure(LibraryErrno());
        result.error = failure != 0 ? failure : win32::ERROR_NOT_SUPPORTED;
        return result;
    }
    if (!RunGuarded(access.get(), ReadOneFunction, &request) && result.error == 0) {
        const std::uint32_t failure = ProcessFailure(LibraryErrno());
        result.error = failure != 0 ? failure : win32::ERROR_FILE_NOT_FOUND;
    }
    if (result.error != 0)
        result.count = 0;
    return result;
}

namespace {

// The index of the function's record, or nothing when the bus has none at that address. The
// records are in ascending order of domain, bus, device and function, which is the order of the
// bus number and then of device and function.
std::optional<std::size_t> RecordIndex(const BusScan& scan, std::uint32_t busNumber, std::uint32_t slotNumber)
{
    const auto key = [](std::uint32_t bus, std::uint32_t slot) {
        return std::tuple(bus, DeviceNumber(slot), FunctionNumber(slot));
    };
    const auto wanted = key(busNumber, slotNumber);
    const auto found = std::lower_bound(
        scan.records.begin(), scan.records.end(), wanted,
        [&](const ScanRecord& record, const auto& value) { return key(record.busNumber, record.slotNumber) < value; });
    if (found == scan.records.end() || key(found->busNumber, found->slotNumber) != wanted)
        return std::nullopt;
    return static_cast<std::size_t>(found - scan.records.begin());
}

} // namespace

ConfigSpaceRead SavedConfigSpace(const BusScan& scan, std::uint32_t busNumber, std::uint32_t slotNumber)
{
    ConfigSpaceRead result;
    const auto found = RecordIndex(scan, busNumber, slotNumber);
    if (!found) {
        result.error = win32::ERROR_FILE_NOT_FOUND;
        return result;
    }
    const std::size_t index = *found;
    std::memcpy(result.bytes.data(), scan.records[index].configSpace, kConfigSpaceSize);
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

SavedFactsRead SavedFacts(const BusScan& scan, std::uint32_t busNumber, std::uint32_t slotNumber)
{
    SavedFactsRead result;
    const auto index = RecordIndex(scan, busNumber, slotNumber);
    if (!index) {
        result.error = win32::ERROR_FILE_NOT_FOUND;
        return result;
    }
    const auto found =
        std::lower_bound(scan.facts.begin(), scan.facts.end(), *index,
                         [](const SavedFunctionFacts& facts, std::size_t at) { return facts.record < at; });
    if (found != scan.facts.end() && found->record == *index)
        result.facts = found->facts;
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
        scan.facts = std::move(dump.facts);
        scan.error = dump.error;
        scan.reason = std::move(dump.reason);
        return scan;
    }

    AccessHandle access(pci_alloc());
    InstallLibraryHooks(access.get());
    if (!RunGuarded(access.get(), InitAndScan, nullptr)) {
        const std::uint32_t failure = ProcessFailure(LibraryErrno());
        scan.error = failure != 0 ? failure : win32::ERROR_NOT_SUPPORTED;
        scan.reason = std::string("the live bus: ") + LibraryErrorText();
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
