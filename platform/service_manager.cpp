// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/service_manager.h"

#include "platform/last_error.h"
#include "platform/system_state.h"
#include "platform/win32_errors.h"

#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace win32 {
namespace {

using platform::ServiceManagerObject;
using platform::ServiceRecord;
using platform::System;

constexpr DWORD SERVICE_DISABLED = 0x00000004;
constexpr DWORD SERVICE_ERROR_CRITICAL = 0x00000003;
constexpr DWORD SERVICE_CONTROL_INTERROGATE = 0x00000004;
constexpr DWORD SERVICE_ACCEPT_STOP = 0x00000001;
constexpr std::size_t kMaxServiceNameLength = 256;

BOOL Fail(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

SC_HANDLE FailHandle(DWORD code)
{
    SetLastError(code);
    return nullptr;
}

std::uintptr_t HandleValue(SC_HANDLE handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}

SC_HANDLE NewHandle(std::shared_ptr<ServiceRecord> service)
{
    if (service)
        ++service->openHandles;
    auto object = std::make_unique<ServiceManagerObject>(ServiceManagerObject{std::move(service)});
    return reinterpret_cast<SC_HANDLE>(System().serviceHandles.add(std::move(object)));
}

bool IsManager(SC_HANDLE handle)
{
    const ServiceManagerObject* object = System().serviceHandles.find(HandleValue(handle));
    return object != nullptr && !object->service;
}

ServiceRecord* FindService(SC_HANDLE handle)
{
    const ServiceManagerObject* object = System().serviceHandles.find(HandleValue(handle));
    return object != nullptr ? object->service.get() : nullptr;
}

// The local machine: no name, an empty one, or this host's own name with or without "\\".
bool IsLocalMachine(LPCSTR machineName)
{
    if (machineName == nullptr || *machineName == '\0')
        return true;
    if (std::strncmp(machineName, "\\\\", 2) == 0)
        machineName += 2;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    return ::strcasecmp(machineName, "localhost") == 0 || (host[0] != '\0' && ::strcasecmp(machineName, host) == 0);
}

bool IsValidServiceName(LPCSTR name)
{
    if (name == nullptr)
        return false;
    const std::size_t length = std::strlen(name);
    return length > 0 && length <= kMaxServiceNameLength && std::strpbrk(name, "/\\") == nullptr;
}

// A service marked for deletion goes once it has stopped and its last handle is closed.
void RemoveIfDeleted(const ServiceRecord& service)
{
    if (service.markedForDelete && !service.running() && service.openHandles == 0)
        System().services.erase(service.name);
}

void FillStatus(const ServiceRecord& service, SERVICE_STATUS* status)
{
    *status = SERVICE_STATUS{};
    status->dwServiceType = service.serviceType;
    status->dwCurrentState = service.running() ? SERVICE_RUNNING : SERVICE_STOPPED;
    status->dwControlsAccepted = service.running() ? SERVICE_ACCEPT_STOP : 0;
}

BOOL StopService(ServiceRecord& service, SERVICE_STATUS* status)
{
    if (!service.running()) {
        FillStatus(service, status);
        return Fail(ERROR_SERVICE_NOT_ACTIVE);
    }
    const platform::Status unloaded = service.driver->unload();
    // A host that ended during the stop has stopped all the same; the stop still fails.
    if (!unloaded.ok() && !service.driver->ended()) {
        FillStatus(service, status);
        return Fail(unloaded.error());
    }
    if (service.driver->hasDevice())
        System().devices.erase(service.driver->deviceName());
    service.driver.reset();
    FillStatus(service, status);
    return unloaded.ok() ? TRUE : Fail(unloaded.error());
}

} // namespace

SC_HANDLE OpenSCManagerA(LPCSTR machineName, LPCSTR databaseName, DWORD desiredAccess)
{
    // There is no access control here: every caller may do everything.
    (void)desiredAccess;
    std::lock_guard lock(System().mutex);
    if (!System().managerOpenFailures.empty())
        return FailHandle(System().managerOpenFailures.back());
    if (!IsLocalMachine(machineName))
        return FailHandle(ERROR_BAD_NETPATH);
    if (databaseName != nullptr && ::strcasecmp(databaseName, "ServicesActive") != 0)
        return FailHandle(ERROR_DATABASE_DOES_NOT_EXIST);
    return NewHandle(nullptr);
}

SC_HANDLE CreateServiceA(SC_HANDLE manager, LPCSTR serviceName, LPCSTR displayName, DWORD desiredAccess,
                         DWORD serviceType, DWORD startType, DWORD errorControl, LPCSTR binaryPathName,
                         LPCSTR loadOrderGroup, LPDWORD tagId, LPCSTR dependencies, LPCSTR serviceStartName,
                         LPCSTR password)
{
    // Load order, tags, dependencies and accounts mean nothing to an in-process driver.
    (void)desiredAccess;
    (void)loadOrderGroup;
    (void)tagId;
    (void)dependencies;
    (void)serviceStartName;
    (void)password;
    std::lock_guard lock(System().mutex);
    if (!IsManager(manager))
        return FailHandle(ERROR_INVALID_HANDLE);
    if (!IsValidServiceName(serviceName))
        return FailHandle(ERROR_INVALID_NAME);
    if (displayName != nullptr && std::strlen(displayName) > kMaxServiceNameLength)
        return FailHandle(ERROR_INVALID_NAME);
    // Only kernel drivers can run here: there is no process to start a service program in.
    if (serviceType != SERVICE_KERNEL_DRIVER || startType > SERVICE_DISABLED || errorControl > SERVICE_ERROR_CRITICAL)
        return FailHandle(ERROR_INVALID_PARAMETER);
    if (binaryPathName == nullptr || *binaryPathName == '\0')
        return FailHandle(ERROR_INVALID_PARAMETER);

    auto& services = System().services;
    if (const auto it = services.find(std::string_view(serviceName)); it != services.end())
        return FailHandle(it->second->markedForDelete ? ERROR_SERVICE_MARKED_FOR_DELETE : ERROR_SERVICE_EXISTS);

    auto service = std::make_shared<ServiceRecord>();
    service->name = serviceName;
    service->displayName = displayName != nullptr && *displayName != '\0' ? displayName : serviceName;
    service->serviceType = serviceType;
    service->startType = startType;
    service->errorControl = errorControl;
    service->imagePath = binaryPathName;
    services.emplace(service->name, service);
    return NewHandle(std::move(service));
}

SC_HANDLE OpenServiceA(SC_HANDLE manager, LPCSTR serviceName, DWORD desiredAccess)
{
    (void)desiredAccess;
    std::lock_guard lock(System().mutex);
    if (!IsManager(manager))
        return FailHandle(ERROR_INVALID_HANDLE);
    if (!IsValidServiceName(serviceName))
        return FailHandle(ERROR_INVALID_NAME);
    const auto it = System().services.find(std::string_view(serviceName));
    if (it == System().services.end())
        return FailHandle(ERROR_SERVICE_DOES_NOT_EXIST);
    return NewHandle(it->second);
}

BOOL StartServiceA(SC_HANDLE service, DWORD numServiceArgs, LPCSTR* serviceArgVectors)
{
    std::lock_guard lock(System().mutex);
    ServiceRecord* record = FindService(service);
    if (record == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (numServiceArgs != 0 && serviceArgVectors == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    if (record->markedForDelete)
        return Fail(ERROR_SERVICE_MARKED_FOR_DELETE);
    if (record->startType == SERVICE_DISABLED)
        return Fail(ERROR_SERVICE_DISABLED);
    if (record->running())
        return Fail(ERROR_SERVICE_ALREADY_RUNNING);

    // One image file runs under one service at a time, as one driver image loads once.
    const auto inUse = [](const platform::ImageIdentity& image) {
        for (const auto& [name, other] : System().services) {
            if (other->running() && other->driver->image() == image)
                return true;
        }
        return false;
    };
    platform::Result<std::unique_ptr<platform::DriverHost>> started =
        platform::DriverHost::start(record->imagePath, record->name, inUse);
    if (!started.ok())
        return Fail(started.error());

    std::unique_ptr<platform::DriverHost>& driver = started.value();
    if (driver->hasDevice()) {
        if (System().devices.count(driver->deviceName()) != 0) {
            (void)driver->unload();
            return Fail(ERROR_ALREADY_EXISTS);
        }
        System().devices.emplace(driver->deviceName(), driver.get());
    }
    record->driver = std::move(driver);
    return TRUE;
}

BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* serviceStatus)
{
    std::lock_guard lock(System().mutex);
    ServiceRecord* record = FindService(service);
    if (record == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (serviceStatus == nullptr)
        return Fail(ERROR_INVALID_ADDRESS);
    switch (control) {
    case SERVICE_CONTROL_STOP:
        return StopService(*record, serviceStatus);
    case SERVICE_CONTROL_INTERROGATE:
        FillStatus(*record, serviceStatus);
        return record->running() ? TRUE : Fail(ERROR_SERVICE_NOT_ACTIVE);
    default:
        // A driver takes no other controls.
        return Fail(ERROR_INVALID_SERVICE_CONTROL);
    }
}

BOOL DeleteService(SC_HANDLE service)
{
    std::lock_guard lock(System().mutex);
    ServiceRecord* record = FindService(service);
    if (record == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (record->markedForDelete)
        return Fail(ERROR_SERVICE_MARKED_FOR_DELETE);
    record->markedForDelete = true;
    return TRUE;
}

BOOL CloseServiceHandle(SC_HANDLE handle)
{
    std::lock_guard lock(System().mutex);
    const std::unique_ptr<ServiceManagerObject> object = System().serviceHandles.remove(HandleValue(handle));
    if (!object)
        return Fail(ERROR_INVALID_HANDLE);
    if (object->service) {
        --object->service->openHandles;
        RemoveIfDeleted(*object->service);
    }
    return TRUE;
}

} // namespace win32
