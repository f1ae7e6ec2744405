// SPDX-License-Identifier: GPL-2.0-or-later
#include "registry/registry_access.h"

#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/win32_errors.h"
#include "registry/scoped_key.h"
#include "res/string_table.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace registry {

namespace {

constexpr unsigned kApplicationKeyId = 112;

// Reads accept at most this much, terminating NUL included.
constexpr win32::DWORD kValueBufferSize = 256;

// Loaded afresh on every call, never cached.
std::string ApplicationKeyPath()
{
    return std::string(res::FindString(kApplicationKeyId).value_or(""));
}

// The registry calls return their codes; the callers of these functions read the last error.
win32::BOOL Failed(win32::LONG code)
{
    win32::SetLastError(static_cast<win32::DWORD>(code));
    return win32::FALSE;
}

} // namespace

void SplitRegistryName(std::string& keyPath, const std::string& name, std::string& valueName)
{
    const auto last = name.rfind('\\');
    if (last == std::string::npos) {
        valueName = name;
        return;
    }
    if (keyPath.empty() || keyPath.back() != '\\')
        keyPath += '\\';
    keyPath.append(name, 0, last);
    valueName = name.substr(last + 1);
}

win32::LONG OpenRegistryKey(win32::HKEY root, const std::string& keyPath, win32::HKEY& key)
{
    const win32::LONG opened = win32::RegOpenKeyA(root, keyPath.c_str(), &key);
    if (opened == 0)
        return 0;
    const auto last = keyPath.rfind('\\');
    if (last == std::string::npos)
        return opened;
    win32::HKEY parent = nullptr;
    if (const win32::LONG error = OpenRegistryKey(root, keyPath.substr(0, last), parent); error != 0)
        return error;
    const ScopedKey parentKey(parent);
    win32::DWORD disposition = 0;
    return win32::RegCreateKeyExA(parent, keyPath.c_str() + last + 1, 0, nullptr, win32::REG_OPTION_NON_VOLATILE,
                                  win32::KEY_ALL_ACCESS, nullptr, &key, &disposition);
}

win32::BOOL GetRegistryString(win32::HKEY root, const std::string& name, std::string& text)
{
    std::string keyPath = ApplicationKeyPath();
    std::string valueName;
    SplitRegistryName(keyPath, name, valueName);

    win32::HKEY opened = nullptr;
    if (const win32::LONG error = OpenRegistryKey(root, keyPath, opened); error != 0)
        return Failed(error);
    std::array<unsigned char, kValueBufferSize> buffer{};
    win32::DWORD size = kValueBufferSize;
    win32::DWORD type = win32::REG_NONE;
    win32::LONG queried = 0;
    {
        const ScopedKey key(opened);
        queried = win32::RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type, buffer.data(), &size);
    }
    if (queried != 0)
        return Failed(queried);
    if (type != win32::REG_SZ)
        return Failed(win32::ERROR_FILE_NOT_FOUND);
    // Other writers may leave the NUL off: take the characters up to the first NUL, never more
    // than were returned.
    const auto* chars = reinterpret_cast<const char*>(buffer.data());
    const std::size_t stored = std::min<std::size_t>(size, buffer.size());
    text.assign(chars, strnlen(chars, stored));
    return win32::TRUE;
}

win32::BOOL SetRegistryString(win32::HKEY root, const std::string& name, const std::string& text)
{
    std::string keyPath = ApplicationKeyPath();
    std::string valueName;
    SplitRegistryName(keyPath, name, valueName);

    win32::HKEY created = nullptr;
    win32::DWORD disposition = 0;
    if (const win32::LONG error =
            win32::RegCreateKeyExA(root, keyPath.c_str(), 0, nullptr, win32::REG_OPTION_NON_VOLATILE,
                                   win32::KEY_ALL_ACCESS, nullptr, &created, &disposition);
        error != 0)
        return Failed(error);
    const ScopedKey key(created);
    // The size is the text's length as lstrlenA counts it, up to its first NUL, plus that NUL.
    const std::size_t length = std::strlen(text.c_str());
    if (length >= 0xffffffffu)
        return Failed(win32::ERROR_INVALID_PARAMETER);
    const auto size = static_cast<win32::DWORD>(length + 1);
    const win32::LONG written = win32::RegSetValueExA(key.get(), valueName.c_str(), 0, win32::REG_SZ,
                                                      reinterpret_cast<const win32::BYTE*>(text.c_str()), size);
    return written == 0 ? win32::TRUE : Failed(written);
}

} // namespace registry
