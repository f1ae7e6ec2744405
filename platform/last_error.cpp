// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/last_error.h"

namespace win32 {
namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD code)
{
    t_lastError = code;
}

} // namespace win32
