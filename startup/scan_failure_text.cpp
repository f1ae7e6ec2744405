// SPDX-License-Identifier: GPL-2.0-or-later
#include "startup/scan_failure_text.h"

#include "cfgsnap/cfgsnap_ioctl.h"
#include "platform/file_api.h"
#include "platform/last_error.h"

#include <algorithm>

namespace startup {

std::string ScanFailureText(win32::HANDLE device)
{
    const win32::DWORD error = win32::GetLastError();
    char text[1024];
    win32::DWORD returned = 0;
    std::string detail;
    if (win32::DeviceIoControl(device, cfgsnap::IOCTL_SCAN_FAILURE_TEXT, nullptr, 0, text, sizeof text, &returned,
                               nullptr))
        detail.assign(text, std::min<win32::DWORD>(returned, sizeof text));
    win32::SetLastError(error);
    return detail;
}

} // namespace startup
