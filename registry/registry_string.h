// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A text setting kept in the registry: it knows the string-table id of its value name and its
// root key, and holds the current text. Owners make it a local, Load it with a default, may
// assign m_value, and Store it; destruction writes nothing.

#include "platform/win32_types.h"

#include <cstdint>
#include <string>

namespace registry {

// The text read, else the default, else the empty text. Never fails; the last error tells the
// caller why the default was taken (0 when the text was read, ERROR_FILE_NOT_FOUND when there was
// none to read), so that a registry that could not be read need not pass in silence.
[[nodiscard]] std::string LoadRegistryString(std::uint32_t nameId, const char* defaultText, win32::HKEY root);

// Writes the text. A failed write leaves the registry as it was and returns FALSE with the reason
// in the last error: a value the user meant to keep is never lost without a word.
win32::BOOL StoreRegistryString(std::uint32_t nameId, const std::string& text, win32::HKEY root);

class CRegistryString {
public:
    CRegistryString(std::uint32_t nameId, win32::HKEY root) : m_nameId(nameId), m_root(root) {}
    CRegistryString(const CRegistryString&) = delete;
    CRegistryString& operator=(const CRegistryString&) = delete;

    // Fills m_value from the registry, or from `defaultText` (which may be null) when the registry
    // holds nothing usable, and returns a copy of it.
    virtual std::string Load(const char* defaultText);
    // TRUE when the text was written; FALSE with the reason in the last error.
    virtual win32::BOOL Store();

    std::uint32_t m_nameId;
    win32::HKEY m_root;
    std::string m_value;
};

} // namespace registry
