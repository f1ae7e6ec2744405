// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/binary_type.h"

#include "platform/elf_image.h"
#include "platform/last_error.h"
#include "platform/read_only_file.h"
#include "platform/win32_errors.h"

namespace win32 {

BOOL GetBinaryTypeA(LPCSTR applicationName, LPDWORD binaryType)
{
    if (applicationName == nullptr || binaryType == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    platform::Result<platform::ReadOnlyFile> file = platform::OpenReadOnly(applicationName);
    if (!file.ok()) {
        SetLastError(file.error());
        return FALSE;
    }
    const platform::ElfKind kind = platform::InspectElf(file.value().fd.get());
    if (kind != platform::ElfKind::SharedObject && kind != platform::ElfKind::Executable) {
        SetLastError(platform::LoadErrorCode(kind));
        return FALSE;
    }
    *binaryType = SCS_32BIT_BINARY;
    return TRUE;
}

} // namespace win32
