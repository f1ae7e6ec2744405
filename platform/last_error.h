// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "platform/win32_types.h"

namespace win32 {

// The calling thread's last-error code, as every failing call of this layer leaves it.
DWORD GetLastError();
void SetLastError(DWORD code);

} // namespace win32
