// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// An open of the driver's device of the browser's own, after the run closed its handle: closed on
// every way out.

#include "cfgsnap/cfgsnap_ioctl.h"

#include "platform/file_api.h"

namespace browser {

class DriverDevice {
public:
    DriverDevice()
        : m_handle(win32::CreateFileA(cfgsnap::kDevicePath, win32::GENERIC_READ, 0, nullptr, win32::OPEN_EXISTING,
                                      win32::FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~DriverDevice()
    {
        if (m_handle != win32::INVALID_HANDLE_VALUE)
            win32::CloseHandle(m_handle);
    }
    DriverDevice(const DriverDevice&) = delete;
    DriverDevice& operator=(const DriverDevice&) = delete;
    [[nodiscard]] bool isOpen() const { return m_handle != win32::INVALID_HANDLE_VALUE; }
    [[nodiscard]] win32::HANDLE get() const { return m_handle; }

private:
    win32::HANDLE m_handle;
};

} // namespace browser
