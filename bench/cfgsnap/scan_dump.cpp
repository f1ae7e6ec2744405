// SPDX-License-Identifier: GPL-2.0-or-later
// One whole driver run on a saved bus, or on the live bus, as a process of its own, so that it can
// be timed against another reader of the same file (lspci -xxx -F) or of the same bus (pci_floor):
// install CFGSNAP.sys, start it in its driver host, open the device, read every record, close,
// stop and remove.
//   cfgsnap_scan <saved bus>
//   cfgsnap_scan --live
// Prints the number of records read; exits 1 when a step fails.

#include "cfgsnap/cfgsnap_ioctl.h"
#include "platform/file_api.h"
#include "platform/last_error.h"
#include "platform/service_manager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace win32;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <saved bus> | --live\n", argv[0]);
        return 2;
    }
    if (std::string(argv[1]) == "--live")
        unsetenv("CFGSNAP_DUMP");
    else
        setenv("CFGSNAP_DUMP", argv[1], 1);
    const std::string image = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "CFGSNAP.sys").string();
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE service =
        CreateServiceA(manager, "CFGSNAP", "CFGSNAP", SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START,
                       SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    if (service == nullptr || !StartServiceA(service, 0, nullptr)) {
        std::fprintf(stderr, "%s: the driver does not start (%lu)\n", argv[0],
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    const HANDLE device =
        CreateFileA(cfgsnap::kDevicePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    cfgsnap::ScanRecord record{};
    DWORD returned = 0;
    unsigned long count = 0;
    for (DWORD code = cfgsnap::IOCTL_SCAN_FIRST;
         DeviceIoControl(device, code, nullptr, 0, &record, sizeof record, &returned, nullptr);
         code = cfgsnap::IOCTL_SCAN_NEXT)
        ++count;
    CloseHandle(device);
    SERVICE_STATUS status{};
    const bool stopped = ControlService(service, SERVICE_CONTROL_STOP, &status) && DeleteService(service);
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    std::printf("%lu\n", count);
    return count != 0 && stopped ? 0 : 1;
}
