// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Shared by the tests that install and start driver services: handles that close themselves,
// the paths of the driver images, and a fixture that leaves a clean service manager behind.

#include "platform/file_api.h"
#include "platform/last_error.h"
#include "platform/service_manager.h"
#include "platform/service_manager_testing.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace platformtest {

class ScHandle {
public:
    explicit ScHandle(win32::SC_HANDLE handle = nullptr) : m_handle(handle) {}
    ~ScHandle() { reset(); }
    ScHandle(ScHandle&& other) noexcept : m_handle(other.release()) {}
    ScHandle& operator=(ScHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = other.release();
        }
        return *this;
    }

    win32::SC_HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    void reset()
    {
        if (m_handle != nullptr)
            win32::CloseServiceHandle(m_handle);
        m_handle = nullptr;
    }
    win32::SC_HANDLE release()
    {
        win32::SC_HANDLE handle = m_handle;
        m_handle = nullptr;
        return handle;
    }

private:
    win32::SC_HANDLE m_handle;
};

class FileHandle {
public:
    explicit FileHandle(win32::HANDLE handle = win32::INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    win32::HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != win32::INVALID_HANDLE_VALUE; }
    void close()
    {
        if (valid())
            win32::CloseHandle(m_handle);
        m_handle = win32::INVALID_HANDLE_VALUE;
    }

private:
    win32::HANDLE m_handle;
};

using testsupport::ChildProcesses;

inline std::string ImagePath(const std::string& name)
{
    return testsupport::ImageFile(name).string();
}

inline win32::HANDLE OpenExclusive(const std::string& path)
{
    return win32::CreateFileA(path.c_str(), win32::GENERIC_READ, 0, nullptr, win32::OPEN_EXISTING,
                              win32::FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Each test starts and ends with an empty service database and no open handles.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        win32::testing::ResetServiceManager();
        m_manager = ScHandle(win32::OpenSCManagerA(nullptr, nullptr, win32::SC_MANAGER_ALL_ACCESS));
        ASSERT_TRUE(m_manager);
    }

    void TearDown() override
    {
        win32::CloseServiceHandle(m_manager.release());
        win32::testing::ResetServiceManager();
    }

    win32::SC_HANDLE manager() const { return m_manager.get(); }

    win32::SC_HANDLE create(const std::string& name, const std::string& imagePath)
    {
        return win32::CreateServiceA(manager(), name.c_str(), name.c_str(), win32::SERVICE_ALL_ACCESS,
                                     win32::SERVICE_KERNEL_DRIVER, win32::SERVICE_DEMAND_START,
                                     win32::SERVICE_ERROR_NORMAL, imagePath.c_str(), nullptr, nullptr, nullptr, nullptr,
                                     nullptr);
    }

    // Installs and starts the built image `image` (see ImageFile); fails the test otherwise.
    ScHandle start(const std::string& name, const std::string& image)
    {
        ScHandle service(create(name, ImagePath(image)));
        EXPECT_TRUE(service) << "install " << image << ": " << win32::GetLastError();
        EXPECT_TRUE(win32::StartServiceA(service.get(), 0, nullptr))
            << "start " << image << ": " << win32::GetLastError();
        return service;
    }

    static win32::BOOL stop(win32::SC_HANDLE service)
    {
        win32::SERVICE_STATUS status{};
        return win32::ControlService(service, win32::SERVICE_CONTROL_STOP, &status);
    }

private:
    ScHandle m_manager;
};

} // namespace platformtest
