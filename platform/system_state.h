// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The emulated machine that the service manager and the file calls act on: the service
// database, the devices of the running drivers and the open handles. It lives in the process,
// so nothing installed here outlives it; the drivers themselves run in host processes that
// end with their services.

#include "platform/driver_host.h"
#include "platform/handle_table.h"
#include "platform/unique_fd.h"
#include "platform/win32_types.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace platform {

// Service and device names compare without regard to case, as on Windows.
struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

struct ServiceRecord {
    std::string name;
    std::string displayName;
    win32::DWORD serviceType = 0;
    win32::DWORD startType = 0;
    win32::DWORD errorControl = 0;
    std::string imagePath;
    std::unique_ptr<DriverHost> driver; // set while the service runs
    bool markedForDelete = false;
    int openHandles = 0;

    bool running() const { return driver != nullptr; }
};

// What a service-manager handle stands for: the manager itself, or one service.
struct ServiceManagerObject {
    std::shared_ptr<ServiceRecord> service; // null for a manager handle
};

// What a file handle stands for: a file of the file system, or a driver's device.
struct FileObject {
    UniqueFd fd;
    dev_t device = 0;
    ino_t inode = 0;
    win32::DWORD shareMode = 0;
    DriverHost* driver = nullptr; // a device handle; the driver cannot stop while it is open
};

struct SystemState {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<ServiceRecord>, CaseInsensitiveLess> services;
    std::map<std::string, DriverHost*, CaseInsensitiveLess> devices;
    HandleTable<ServiceManagerObject> serviceHandles{0x5C0000};
    HandleTable<FileObject> fileHandles{0xF10000};
    std::vector<win32::DWORD> managerOpenFailures; // test-only: OpenSCManagerA fails with the last one
};

// The one machine of the process; lock its mutex around every use.
SystemState& System();

} // namespace platform
