// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Text settings under the application's key (string 112) below a root key. A name is a value
// name, optionally led by a sub-key path and a backslash; an empty value name is the key's
// unnamed default value. Every key handle is closed before a function returns, except the one
// that OpenRegistryKey hands to its caller.

#include "platform/win32_types.h"

#include <string>

namespace registry {

// TRUE with `text` set when a REG_SZ value of at most 256 bytes (NUL included) was read; FALSE
// with `text` untouched otherwise, and the registry's code in the last error (ERROR_FILE_NOT_FOUND
// for a value that is absent or not REG_SZ, ERROR_MORE_DATA for one too long to read). Reading
// creates the application key if it is missing.
[[nodiscard]] win32::BOOL GetRegistryString(win32::HKEY root, const std::string& name, std::string& text);

// Writes `text` and its terminating NUL as a REG_SZ value. FALSE with the registry's code in the
// last error when it could not, so that the caller can say why.
[[nodiscard]] win32::BOOL SetRegistryString(win32::HKEY root, const std::string& name, const std::string& text);

// Opens the key, creating the missing components one level at a time from the outermost
// leading part that opens. A path whose first component does not open fails with that error and
// creates nothing. Returns ERROR_SUCCESS with `key` owned by the caller, or the failure code.
[[nodiscard]] win32::LONG OpenRegistryKey(win32::HKEY root, const std::string& keyPath, win32::HKEY& key);

// Moves the sub-key part of `name` (all before its last backslash) onto `keyPath` and leaves the
// rest in `valueName`.
void SplitRegistryName(std::string& keyPath, const std::string& name, std::string& valueName);

} // namespace registry
