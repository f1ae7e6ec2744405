// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Test-only seams of the service manager and the device calls: a fault that no file can
// cause, and a look at what is installed, loaded and open. Not for the program itself.

#include "platform/win32_types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace win32::testing {

// While it lives, OpenSCManagerA fails with `error` (the innermost one when nested).
class ScopedOpenSCManagerFailure {
public:
    explicit ScopedOpenSCManagerFailure(DWORD error);
    ~ScopedOpenSCManagerFailure();
    ScopedOpenSCManagerFailure(const ScopedOpenSCManagerFailure&) = delete;
    ScopedOpenSCManagerFailure& operator=(const ScopedOpenSCManagerFailure&) = delete;
};

// Names of the services in the database, including those marked for deletion that have not
// gone yet, in ascending order.
std::vector<std::string> InstalledServices();
// Names of the services that are running (whose driver is loaded).
std::vector<std::string> RunningServices();
// Names of the devices that loaded drivers registered.
std::vector<std::string> RegisteredDevices();

// Open service-manager handles (manager and service handles) and open file or device handles.
std::size_t OpenServiceHandleCount();
std::size_t OpenFileHandleCount();

// Closes every handle and unloads every driver whatever it answers, and empties the service
// database: a clean machine for the next test, even after one that failed half-way.
void ResetServiceManager();

} // namespace win32::testing
