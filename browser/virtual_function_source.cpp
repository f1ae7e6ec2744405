// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/virtual_function_source.h"

#include "browser/driver_device.h"

#include "decode/config_view.h"
#include "decode/extended_walk.h"
#include "decode/pci_registers.h"

#include "platform/last_error.h"

#include <algorithm>
#include <span>

namespace browser {
namespace {

bool mayHaveVirtualFunctions(const cfgsnap::ScanRecord& record)
{
    if ((record.configSpace[decode::reg::kHeaderType] & decode::reg::kLayoutMask) != decode::reg::kLayoutDevice)
        return false;
    return decode::HasExtendedSpace(decode::ConfigView(std::span<const std::uint8_t>(record.configSpace)));
}

} // namespace

std::vector<std::optional<decode::VirtualFunctionRouting>>
FetchVirtualFunctions(const std::vector<const cfgsnap::ScanRecord*>& records)
{
    std::vector<std::optional<decode::VirtualFunctionRouting>> routing(records.size());
    // The last error belongs to whoever set it before; a tree without the facts says nothing.
    const win32::DWORD error = win32::GetLastError();
    std::vector<std::uint8_t> bytes(cfgsnap::kExtendedConfigSpaceSize);
    std::optional<DriverDevice> device;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!mayHaveVirtualFunctions(*records[i]))
            continue;
        // Opened for the first candidate only: a bus without one never troubles the driver.
        if (!device) {
            device.emplace();
            if (!device->isOpen())
                break;
        }
        cfgsnap::ConfigSpaceRequest request{records[i]->slotNumber, records[i]->busNumber};
        win32::DWORD returned = 0;
        if (!win32::DeviceIoControl(device->get(), cfgsnap::IOCTL_READ_CONFIG_SPACE, &request, sizeof request,
                                    bytes.data(), static_cast<win32::DWORD>(bytes.size()), &returned, nullptr))
            continue;
        routing[i] = decode::VirtualFunctionsOf(
            std::span<const std::uint8_t>(bytes.data(), std::min<std::size_t>(returned, bytes.size())));
    }
    win32::SetLastError(error);
    return routing;
}

} // namespace browser
