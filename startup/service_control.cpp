// SPDX-License-Identifier: GPL-2.0-or-later
// Installing, starting, stopping and removing the driver's kernel service. Each operation
// opens its own service handle and closes it before returning; after FALSE the last error is
// the code of the call that failed. The diagnostic line of the installation goes to standard
// output only when it can go at once: a closed or full output never stops the run.

#include "startup/pci_startup.h"

#include "platform/standard_output.h"
#include "platform/win32_errors.h"
#include "startup/service_handle.h"

#include <cstdio>

using namespace win32;

BOOL CPCIStartup::InstallDriver(SC_HANDLE manager, LPCSTR name, LPCSTR imagePath)
{
    startup::ScopedServiceHandle service(CreateServiceA(manager, name, name, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                                        SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, imagePath, nullptr,
                                                        nullptr, nullptr, nullptr, nullptr));
    if (!service) {
        const DWORD error = GetLastError();
        // An existing service is a failed installation too, only one that needs no diagnostic.
        if (error != ERROR_SERVICE_EXISTS) {
            char line[64];
            std::snprintf(line, sizeof line, "failure: CreateService (0x%02x)\n", error);
            (void)platform::WriteToStandardOutput(line);
        }
        SetLastError(error);
        return FALSE;
    }
    (void)platform::WriteToStandardOutput("CreateService SUCCESS\n");
    return TRUE;
}

BOOL CPCIStartup::StartDriver(SC_HANDLE manager, LPCSTR name)
{
    startup::ScopedServiceHandle service(OpenServiceA(manager, name, SERVICE_ALL_ACCESS));
    if (!service)
        return FALSE;
    if (StartServiceA(service.get(), 0, nullptr))
        return TRUE;
    return GetLastError() == ERROR_SERVICE_ALREADY_RUNNING ? TRUE : FALSE;
}

BOOL CPCIStartup::StopDriver(SC_HANDLE manager, LPCSTR name)
{
    startup::ScopedServiceHandle service(OpenServiceA(manager, name, SERVICE_ALL_ACCESS));
    if (!service)
        return FALSE;
    SERVICE_STATUS status{};
    return ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
}

BOOL CPCIStartup::RemoveDriver(SC_HANDLE manager, LPCSTR name)
{
    startup::ScopedServiceHandle service(OpenServiceA(manager, name, SERVICE_ALL_ACCESS));
    if (!service)
        return FALSE;
    return DeleteService(service.get());
}
