// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The real CFGSNAP.sys installed and started as the service "CFGSNAP", and a saved bus read
// through its device as the startup sequence reads it, with the driver's reason when the first
// request fails.

#include "cfgsnap/cfgsnap_ioctl.h"
#include "platform/file_api.h"
#include "platform/last_error.h"
#include "platform/service_manager.h"
#include "platform/service_manager_testing.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace cfgsnaptest {

struct DriverScan {
    std::vector<cfgsnap::ScanRecord> records;
    win32::DWORD firstError = 0; // set when the first request failed
    std::string reason;          // the driver's words for that failure
};

class CfgsnapService {
public:
    CfgsnapService()
    {
        win32::testing::ResetServiceManager();
        m_manager = win32::OpenSCManagerA(nullptr, nullptr, win32::SC_MANAGER_ALL_ACCESS);
        // A copy of its own: a running service holds its image, and other test processes check
        // the built driver with an exclusive open meanwhile.
        const std::string image = (m_folder / "CFGSNAP.sys").string();
        std::filesystem::copy_file(testsupport::BinDir() / "CFGSNAP.sys", image);
        m_service = win32::CreateServiceA(m_manager, "CFGSNAP", "CFGSNAP", win32::SERVICE_ALL_ACCESS,
                                          win32::SERVICE_KERNEL_DRIVER, win32::SERVICE_DEMAND_START,
                                          win32::SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
        m_started = m_service != nullptr && win32::StartServiceA(m_service, 0, nullptr);
    }
    ~CfgsnapService() { win32::testing::ResetServiceManager(); }
    CfgsnapService(const CfgsnapService&) = delete;
    CfgsnapService& operator=(const CfgsnapService&) = delete;

    bool started() const { return m_started; }

    // The driver runs in a host process that takes its environment when the service starts, so
    // a new CFGSNAP_DUMP takes effect with the next start.
    bool restart()
    {
        win32::SERVICE_STATUS status{};
        return win32::ControlService(m_service, win32::SERVICE_CONTROL_STOP, &status) &&
               win32::StartServiceA(m_service, 0, nullptr);
    }

    DriverScan read(const std::string& dumpPath)
    {
        testsupport::ScopedEnv dump("CFGSNAP_DUMP", dumpPath);
        EXPECT_TRUE(restart()) << win32::GetLastError();
        DriverScan scan;
        const win32::HANDLE device = win32::CreateFileA(cfgsnap::kDevicePath, win32::GENERIC_READ, 0, nullptr,
                                                        win32::OPEN_EXISTING, win32::FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(device, win32::INVALID_HANDLE_VALUE);
        cfgsnap::ScanRecord buffer{};
        win32::DWORD returned = 0;
        win32::DWORD code = cfgsnap::IOCTL_SCAN_FIRST;
        auto* bytes = reinterpret_cast<unsigned char*>(&buffer);
        for (;;) {
            std::fill(bytes + cfgsnap::kRecordDeviceSpecificBegin, bytes + cfgsnap::kRecordDeviceSpecificEnd, 0);
            if (!win32::DeviceIoControl(device, code, nullptr, 0, &buffer, sizeof buffer, &returned, nullptr)) {
                if (code == cfgsnap::IOCTL_SCAN_FIRST) {
                    scan.firstError = win32::GetLastError();
                    std::array<char, 1024> text{};
                    if (win32::DeviceIoControl(device, cfgsnap::IOCTL_SCAN_FAILURE_TEXT, nullptr, 0, text.data(),
                                               text.size(), &returned, nullptr))
                        scan.reason.assign(text.data(), returned);
                }
                break;
            }
            scan.records.push_back(buffer);
            code = cfgsnap::IOCTL_SCAN_NEXT;
        }
        EXPECT_TRUE(win32::CloseHandle(device));
        return scan;
    }

private:
    testsupport::TempDir m_folder;
    win32::SC_HANDLE m_manager = nullptr;
    win32::SC_HANDLE m_service = nullptr;
    bool m_started = false;
};

} // namespace cfgsnaptest
