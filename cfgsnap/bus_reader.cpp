#include "cfgsnap/bus_reader.h"

#include "platform/win32_errors.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

[[noreturn]] void OnLibraryError(char* format, ...)
{
    (void)format;
    // Every library call that can report an error runs inside RunGuarded.
    if (t_errorJump == nullptr)
        std::abort();
    std::longjmp(*t_errorJump, 1);
}

void OnLibraryWarning(char* format, ...)
{
    // Warnings concern single functions, which then read as missing or short.
    (void)format;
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
};

void ReadConfigSpace(pci_access*, void* data)
{
    auto* request = static_cast<ReadRequest*>(data);
    std::uint8_t* space = request->record->configSpace;
    request->headerRead = pci_read_block(request->device, 0, space, kHeaderSize) != 0;
    if (request->headerRead && !pci_read_block(request->device, kHeaderSize, space + kHeaderSize, kDeviceSpecificSize))
        std::memset(space + kHeaderSize, 0, kDeviceSpecificSize);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The dump must be a readable file; libpci would only say that it is not, without a reason
// the caller can report.
std::uint32_t CheckDumpFile(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
            return FolderOf(path).empty() || IsFolder(FolderOf(path)) ? win32::ERROR_FILE_NOT_FOUND
                                                                      : win32::ERROR_PATH_NOT_FOUND;
        case ENOTDIR:
            return win32::ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
            return win32::ERROR_ACCESS_DENIED;
        default:
            return win32::ERROR_INVALID_DATA;
        }
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular ? 0 : win32::ERROR_ACCESS_DENIED;
}

struct Address {
    int domain;
    unsigned bus, device, function;
    auto key() const { return std::tie(domain, bus, device, function); }
};

struct AccessCloser {
    void operator()(pci_access* access) const { pci_cleanup(access); }
};

} // namespace

BusScan ReadBus(const char* dumpPath)
{
    BusScan scan;
    if (dumpPath != nullptr) {
        scan.error = CheckDumpFile(dumpPath);
        if (scan.error != 0)
            return scan;
    }

    std::unique_ptr<pci_access, AccessCloser> access(pci_alloc());
    access->error = OnLibraryError;
    access->warning = OnLibraryWarning;
    if (dumpPath != nullptr) {
        access->method = PCI_ACCESS_DUMP;
        pci_set_param(access.get(), const_cast<char*>("dump.name"), const_cast<char*>(dumpPath));
    }
    if (!RunGuarded(access.get(), InitAndScan, nullptr)) {
        // A dump that libpci cannot parse, or no way at all to reach a live bus.
        scan.error = dumpPath != nullptr ? win32::ERROR_INVALID_DATA : win32::ERROR_NOT_SUPPORTED;
        return scan;
    }

    std::vector<std::pair<Address, ScanRecord>> functions;
    for (pci_dev* device = access->devices; device != nullptr; device = device->next) {
        ScanRecord record{};
        ReadRequest request{device, &record, false};
        if (!RunGuarded(access.get(), ReadConfigSpace, &request) || !request.headerRead)
            continue;
        const Address address{device->domain, device->bus, device->dev, device->func};
        record.slotNumber = MakeSlotNumber(address.device, address.function);
        record.busNumber = static_cast<std::uint32_t>(address.domain) * 256u + address.bus;
        functions.emplace_back(address, record);
    }
    std::stable_sort(functions.begin(), functions.end(),
                     [](const auto& a, const auto& b) { return a.first.key() < b.first.key(); });

    scan.records.reserve(functions.size());
    for (const auto& [address, record] : functions)
        scan.records.push_back(record);
    return scan;
}

} // namespace cfgsnap
