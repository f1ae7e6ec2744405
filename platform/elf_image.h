// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A look at an image file's ELF header and program headers, before anything maps it.

#include "platform/win32_types.h"

namespace platform {

enum class ElfKind {
    SharedObject, // loadable with dlopen: an ELF shared object of this machine
    Executable,   // an ELF executable of this machine (not loadable as a driver)
    ForeignImage, // ELF, but for another processor, word size or byte order
    NotAnImage,   // not ELF, a truncated or malformed one, or one without loadable contents
};

// Reads the image open on `fd` from its start. A file whose loadable segments reach past its
// end counts as NotAnImage: mapping it would fault when those pages are touched.
ElfKind InspectElf(int fd);

// The Win32 code for loading an image of this kind as a driver, 0 for a loadable one.
win32::DWORD LoadErrorCode(ElfKind kind);

} // namespace platform
