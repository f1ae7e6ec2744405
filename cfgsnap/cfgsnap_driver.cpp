// SPDX-License-Identifier: GPL-2.0-or-later
// The CFGSNAP driver: registers the device "CFGSNAP" and answers the two scan requests with
// one ScanRecord per PCI function. The first request reads the whole bus (the dump file that
// CFGSNAP_DUMP names, or the live bus) and answers with its first function; each next
// request answers with the following one, and FALSE with ERROR_NO_MORE_ITEMS at the end.
// When the first request fails, a third request tells why in words; a fourth tells how many
// functions the first one read. A fifth gives one function's whole configuration space, read
// when it is asked for; a sixth what the system (or the saved bus) knows of it besides.

#include "cfgsnap/bus_reader.h"
#include "cfgsnap/cfgsnap_ioctl.h"
#include "cfgsnap/function_facts.h"
#include "cfgsnap/live_facts.h"
#include "platform/kernel_driver_abi.h"
#include "platform/win32_errors.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Everything the driver holds lives here, from entry to unload; the image keeps no state of
// its own across a stop, so a second start begins afresh even when the image stayed mapped.
struct Enumeration {
    // The records and, per record, how much of its configuration space was read.
    std::shared_ptr<const cfgsnap::BusScan> bus;
    std::size_t next = 0;
    bool read = false;   // the last first request read the bus
    std::string failure; // why the last first request failed, if the reader said
};

struct Driver {
    Enumeration enumeration;
    // The saved bus as the last read of its file gave it, kept past the close of the device: a
    // view asks for one function's bytes long after the scan, through an open of its own.
    std::shared_ptr<const cfgsnap::BusScan> savedBus;
};

const char* DumpPath()
{
    const char* path = std::getenv("CFGSNAP_DUMP");
    return path != nullptr && *path != '\0' ? path : nullptr;
}

// Linux gives a function's configuration space beyond its header only to a reader with
// CAP_SYS_ADMIN in its effective set (bit 21 of CapEff in /proc/self/status).
bool CanReadFullConfigSpace()
{
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr)
        return false;
    char line[256];
    unsigned long long effective = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr)
        found = std::sscanf(line, "CapEff: %llx", &effective) == 1;
    std::fclose(status);
    constexpr unsigned kCapSysAdmin = 21;
    return found && ((effective >> kCapSysAdmin) & 1) != 0;
}

SlotweaveStatus Deliver(Enumeration& enumeration, void* output, std::uint32_t* bytesReturned)
{
    if (!enumeration.bus || enumeration.next >= enumeration.bus->records.size())
        return win32::ERROR_NO_MORE_ITEMS;
    const std::size_t index = enumeration.next++;
    const cfgsnap::BusScan& bus = *enumeration.bus;
    std::memcpy(output, &bus.records[index], sizeof(cfgsnap::ScanRecord));
    // The count tells how much of the record holds what was read: 68 for a function whose header
    // alone could be read. The record goes back whole all the same (the driver's output is
    // direct), so its bus number, which comes last, always arrives.
    const std::uint16_t read = index < bus.configBytes.size() ? bus.configBytes[index] : cfgsnap::kConfigSpaceSize;
    *bytesReturned = read >= cfgsnap::kConfigSpaceSize
                         ? sizeof(cfgsnap::ScanRecord)
                         : static_cast<std::uint32_t>(offsetof(cfgsnap::ScanRecord, configSpace) + read);
    return 0;
}

SlotweaveStatus ScanFirst(Driver& driver, void* output, std::uint32_t* bytesReturned)
{
    Enumeration& enumeration = driver.enumeration;
    enumeration = Enumeration{};
    driver.savedBus.reset();
    const char* dumpPath = DumpPath();
    cfgsnap::BusScan scan = cfgsnap::ReadBus(dumpPath);
    if (scan.error != 0) {
        enumeration.failure = std::move(scan.reason);
        return scan.error;
    }
    enumeration.bus = std::make_shared<const cfgsnap::BusScan>(std::move(scan));
    enumeration.read = true;
    if (dumpPath != nullptr)
        driver.savedBus = enumeration.bus;
    return Deliver(enumeration, output, bytesReturned);
}

// The saved bus that CFGSNAP_DUMP names, as the last scan read it or, without one since the
// driver started, read now.
std::uint32_t SavedBus(Driver& driver, const char* dumpPath)
{
    if (driver.savedBus)
        return 0;
    cfgsnap::BusScan scan = cfgsnap::ReadBus(dumpPath);
    if (scan.error != 0)
        return scan.error;
    driver.savedBus = std::make_shared<const cfgsnap::BusScan>(std::move(scan));
    return 0;
}

SlotweaveStatus ReadFunctionFacts(Driver& driver, const void* input, std::uint32_t inputSize, void* output,
                                  std::uint32_t outputSize, std::uint32_t* bytesReturned)
{
    if (input == nullptr || inputSize < sizeof(cfgsnap::ConfigSpaceRequest))
        return win32::ERROR_INVALID_PARAMETER;
    if (outputSize < cfgsnap::kFunctionFactsSize)
        return win32::ERROR_INSUFFICIENT_BUFFER;
    cfgsnap::ConfigSpaceRequest request{};
    std::memcpy(&request, input, sizeof request);
    cfgsnap::FunctionFacts facts;
    // A saved bus answers with its file's lines alone: this machine's sysfs says nothing of it.
    if (const char* dumpPath = DumpPath()) {
        if (const std::uint32_t error = SavedBus(driver, dumpPath); error != 0)
            return error;
        cfgsnap::SavedFactsRead read = cfgsnap::SavedFacts(*driver.savedBus, request.busNumber, request.slotNumber);
        if (read.error != 0)
            return read.error;
        facts = std::move(read.facts);
    } else {
        cfgsnap::LiveFacts read = cfgsnap::ReadLiveFacts(request.busNumber, request.slotNumber);
        if (read.error != 0)
            return read.error;
        facts = std::move(read.facts);
    }
    const std::string text = cfgsnap::EncodeFacts(facts);
    const std::size_t size = std::min<std::size_t>(text.size(), outputSize);
    std::memcpy(output, text.data(), size);
    *bytesReturned = static_cast<std::uint32_t>(size);
    return 0;
}

SlotweaveStatus ReadConfigSpace(Driver& driver, const void* input, std::uint32_t inputSize, void* output,
                                std::uint32_t outputSize, std::uint32_t* bytesReturned)
{
    if (input == nullptr || inputSize < sizeof(cfgsnap::ConfigSpaceRequest))
        return win32::ERROR_INVALID_PARAMETER;
    if (outputSize < cfgsnap::kExtendedConfigSpaceSize)
        return win32::ERROR_INSUFFICIENT_BUFFER;
    cfgsnap::ConfigSpaceRequest request{};
    std::memcpy(&request, input, sizeof request);
    cfgsnap::ConfigSpaceRead read;
    if (const char* dumpPath = DumpPath()) {
        if (const std::uint32_t error = SavedBus(driver, dumpPath); error != 0)
            return error;
        read = cfgsnap::SavedConfigSpace(*driver.savedBus, request.busNumber, request.slotNumber);
    } else {
        read = cfgsnap::ReadLiveConfigSpace(request.busNumber, request.slotNumber);
    }
    if (read.error != 0)
        return read.error;
    std::memcpy(output, read.bytes.data(), read.bytes.size());
    *bytesReturned = static_cast<std::uint32_t>(read.count);
    return 0;
}

SlotweaveStatus FailureText(const Enumeration& enumeration, void* output, std::uint32_t outputSize,
                            std::uint32_t* bytesReturned)
{
    if (enumeration.failure.empty())
        return win32::ERROR_NO_MORE_ITEMS;
    const std::size_t size = std::min<std::size_t>(enumeration.failure.size(), outputSize);
    std::memcpy(output, enumeration.failure.data(), size);
    *bytesReturned = static_cast<std::uint32_t>(size);
    return 0;
}

SlotweaveStatus FunctionCount(const Enumeration& enumeration, void* output, std::uint32_t outputSize,
                              std::uint32_t* bytesReturned)
{
    if (!enumeration.read || !enumeration.bus)
        return win32::ERROR_NO_MORE_ITEMS;
    if (outputSize < sizeof(std::uint32_t))
        return win32::ERROR_INSUFFICIENT_BUFFER;
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(enumeration.bus->records.size(), UINT32_MAX));
    std::memcpy(output, &count, sizeof count);
    *bytesReturned = sizeof count;
    return 0;
}

SlotweaveStatus DeviceControl(void* context, std::uint32_t code, const void* input, std::uint32_t inputSize,
                              void* output, std::uint32_t outputSize, std::uint32_t* bytesReturned)
{
    auto& driver = *static_cast<Driver*>(context);
    auto& enumeration = driver.enumeration;
    if (code == cfgsnap::IOCTL_SCAN_FAILURE_TEXT)
        return FailureText(enumeration, output, outputSize, bytesReturned);
    if (code == cfgsnap::IOCTL_SCAN_FUNCTION_COUNT)
        return FunctionCount(enumeration, output, outputSize, bytesReturned);
    if (code == cfgsnap::IOCTL_READ_CONFIG_SPACE) {
        try {
            return ReadConfigSpace(driver, input, inputSize, output, outputSize, bytesReturned);
        } catch (const std::bad_alloc&) {
            driver.savedBus.reset();
            return win32::ERROR_NOT_ENOUGH_MEMORY;
        }
    }
    if (code == cfgsnap::IOCTL_READ_FUNCTION_FACTS) {
        try {
            return ReadFunctionFacts(driver, input, inputSize, output, outputSize, bytesReturned);
        } catch (const std::bad_alloc&) {
            driver.savedBus.reset();
            return win32::ERROR_NOT_ENOUGH_MEMORY;
        }
    }
    if (code != cfgsnap::IOCTL_SCAN_FIRST && code != cfgsnap::IOCTL_SCAN_NEXT)
        return win32::ERROR_INVALID_FUNCTION;
    if (outputSize < sizeof(cfgsnap::ScanRecord))
        return win32::ERROR_INSUFFICIENT_BUFFER;
    // No exception may leave through the C boundary.
    try {
        if (code == cfgsnap::IOCTL_SCAN_FIRST)
            return ScanFirst(driver, output, bytesReturned);
        return Deliver(enumeration, output, bytesReturned);
    } catch (const std::bad_alloc&) {
        enumeration = Enumeration{};
        driver.savedBus.reset();
        return win32::ERROR_NOT_ENOUGH_MEMORY;
    }
}

// Each open starts without an enumeration: a next request before the first one ends at once.
void Open(void* context)
{
    static_cast<Driver*>(context)->enumeration = Enumeration{};
}

void Close(void* context)
{
    static_cast<Driver*>(context)->enumeration = Enumeration{};
}

SlotweaveStatus Unload(void* context)
{
    std::unique_ptr<Driver> owned(static_cast<Driver*>(context));
    return 0;
}

} // namespace

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver* driver)
{
    if (driver->abiVersion != SLOTWEAVE_DRIVER_ABI_VERSION)
        return win32::ERROR_NOT_SUPPORTED;
    static_assert(sizeof driver->deviceName > std::char_traits<char>::length(cfgsnap::kDeviceName));
    std::strcpy(driver->deviceName, cfgsnap::kDeviceName);
    try {
        driver->context = std::make_unique<Driver>().release();
    } catch (const std::bad_alloc&) {
        return win32::ERROR_NOT_ENOUGH_MEMORY;
    }
    driver->flags = SLOTWEAVE_DRIVER_DIRECT_OUTPUT;
    // A saved bus needs no rights; the live one needs them for more than the headers.
    if (DumpPath() == nullptr && !CanReadFullConfigSpace())
        driver->flags |= SLOTWEAVE_DRIVER_WANTS_RIGHTS;
    driver->open = Open;
    driver->close = Close;
    driver->deviceControl = DeviceControl;
    driver->unload = Unload;
    // The scan walks the bus one function per request: the host may run ahead through it.
    driver->listFirstCode = cfgsnap::IOCTL_SCAN_FIRST;
    driver->listNextCode = cfgsnap::IOCTL_SCAN_NEXT;
    return 0;
}
