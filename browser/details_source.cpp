// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/details_source.h"

#include "browser/driver_device.h"

#include "platform/file_api.h"
#include "platform/last_error.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace browser {

std::vector<std::uint8_t> RecordBytes(const cfgsnap::ScanRecord& record, std::uint32_t recordBytes)
{
    const std::size_t header = offsetof(cfgsnap::ScanRecord, configSpace);
    const std::size_t count =
        recordBytes > header ? std::min<std::size_t>(recordBytes - header, cfgsnap::kConfigSpaceSize) : 0;
    return std::vector<std::uint8_t>(record.configSpace, record.configSpace + count);
}

std::vector<std::uint8_t> FetchConfigSpace(const cfgsnap::ScanRecord& record, std::uint32_t recordBytes)
{
    // The last error belongs to whoever set it before; a view that falls back says nothing.
    const win32::DWORD error = win32::GetLastError();
    const DriverDevice device;
    std::vector<std::uint8_t> bytes(cfgsnap::kExtendedConfigSpaceSize);
    cfgsnap::ConfigSpaceRequest request{record.slotNumber, record.busNumber};
    win32::DWORD returned = 0;
    const bool answered =
        device.get() != win32::INVALID_HANDLE_VALUE &&
        win32::DeviceIoControl(device.get(), cfgsnap::IOCTL_READ_CONFIG_SPACE, &request, sizeof request, bytes.data(),
                               static_cast<win32::DWORD>(bytes.size()), &returned, nullptr);
    win32::SetLastError(error);
    // An answer with less than the scan had is a driver that lost the function: the record stays.
    const std::vector<std::uint8_t> scanned = RecordBytes(record, recordBytes);
    if (!answered || returned < scanned.size())
        return scanned;
    bytes.resize(std::min<std::size_t>(returned, bytes.size()));
    return bytes;
}

std::optional<cfgsnap::FunctionFacts> FetchFunctionFacts(const cfgsnap::ScanRecord& record)
{
    const FunctionFactsReader reader;
    return reader.fetch(record);
}

FunctionFactsReader::FunctionFactsReader()
{
    const win32::DWORD error = win32::GetLastError();
    m_device = std::make_unique<DriverDevice>();
    win32::SetLastError(error);
}

FunctionFactsReader::~FunctionFactsReader() = default;

bool FunctionFactsReader::isOpen() const
{
    return m_device->isOpen();
}

std::optional<cfgsnap::FunctionFacts> FunctionFactsReader::fetch(const cfgsnap::ScanRecord& record) const
{
    if (!isOpen())
        return std::nullopt;
    const win32::DWORD error = win32::GetLastError();
    std::vector<char> text(cfgsnap::kFunctionFactsSize);
    cfgsnap::ConfigSpaceRequest request{record.slotNumber, record.busNumber};
    win32::DWORD returned = 0;
    const bool answered =
        win32::DeviceIoControl(m_device->get(), cfgsnap::IOCTL_READ_FUNCTION_FACTS, &request, sizeof request,
                               text.data(), static_cast<win32::DWORD>(text.size()), &returned, nullptr);
    win32::SetLastError(error);
    if (!answered)
        return std::nullopt;
    return cfgsnap::DecodeFacts(std::string_view(text.data(), std::min<std::size_t>(returned, text.size())));
}

} // namespace browser
