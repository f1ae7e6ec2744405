// SPDX-License-Identifier: GPL-2.0-or-later
#include "registry/registry_string.h"

#include "platform/last_error.h"
#include "registry/registry_access.h"
#include "res/string_table.h"

namespace registry {

namespace {

std::string ValueName(std::uint32_t nameId)
{
    return std::string(res::FindString(nameId).value_or(""));
}

} // namespace

std::string LoadRegistryString(std::uint32_t nameId, const char* defaultText, win32::HKEY root)
{
    std::string text;
    if (GetRegistryString(root, ValueName(nameId), text)) {
        win32::SetLastError(0);
        return text;
    }
    return defaultText != nullptr ? std::string(defaultText) : std::string();
}

win32::BOOL StoreRegistryString(std::uint32_t nameId, const std::string& text, win32::HKEY root)
{
    return SetRegistryString(root, ValueName(nameId), text);
}

std::string CRegistryString::Load(const char* defaultText)
{
    m_value = LoadRegistryString(m_nameId, defaultText, m_root);
    return m_value;
}

win32::BOOL CRegistryString::Store()
{
    return StoreRegistryString(m_nameId, m_value, m_root);
}

} // namespace registry
