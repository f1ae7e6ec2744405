// SPDX-License-Identifier: GPL-2.0-or-later
#include "startup/start_failure.h"

#include "platform/driver_host_location.h"
#include "platform/win32_errors.h"

namespace startup {

BoxText StartFailureCause(win32::DWORD code)
{
    if (code != win32::ERROR_FILE_NOT_FOUND || !platform::DriverHostPath().empty())
        return {};
    return MissingHostLine(platform::kDriverHostProgram);
}

} // namespace startup
