// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/service_manager_testing.h"

#include "platform/system_state.h"

#include <algorithm>

namespace win32::testing {

using platform::System;

ScopedOpenSCManagerFailure::ScopedOpenSCManagerFailure(DWORD error)
{
    std::lock_guard lock(System().mutex);
    System().managerOpenFailures.push_back(error);
}

ScopedOpenSCManagerFailure::~ScopedOpenSCManagerFailure()
{
    std::lock_guard lock(System().mutex);
    System().managerOpenFailures.pop_back();
}

std::vector<std::string> InstalledServices()
{
    std::lock_guard lock(System().mutex);
    std::vector<std::string> names;
    for (const auto& [name, service] : System().services)
        names.push_back(service->name);
    return names;
}

std::vector<std::string> RunningServices()
{
    std::lock_guard lock(System().mutex);
    std::vector<std::string> names;
    for (const auto& [name, service] : System().services) {
        if (service->running())
            names.push_back(service->name);
    }
    return names;
}

std::vector<std::string> RegisteredDevices()
{
    std::lock_guard lock(System().mutex);
    std::vector<std::string> names;
    for (const auto& [name, driver] : System().devices)
        names.push_back(name);
    return names;
}

std::size_t OpenServiceHandleCount()
{
    std::lock_guard lock(System().mutex);
    return System().serviceHandles.size();
}

std::size_t OpenFileHandleCount()
{
    std::lock_guard lock(System().mutex);
    return System().fileHandles.size();
}

void ResetServiceManager()
{
    std::lock_guard lock(System().mutex);
    for (const auto& object : System().fileHandles.removeAll()) {
        if (object->driver != nullptr)
            (void)object->driver->closeDevice();
    }
    System().serviceHandles.removeAll();
    for (auto& [name, service] : System().services) {
        // A driver that refuses to stop goes all the same: its host is ended.
        service->driver.reset();
        service->openHandles = 0;
    }
    System().devices.clear();
    System().services.clear();
}

} // namespace win32::testing
