// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/registry.h"

#include "platform/registry_handles.h"
#include "platform/registry_key_path.h"
#include "platform/registry_location.h"
#include "platform/registry_recovery.h"
#include "platform/registry_store.h"
#include "platform/win32_errors.h"

#include <cstring>
#include <span>

namespace win32 {

namespace {

using regdb::KeyRef;
using regdb::Store;

LONG Code(DWORD error)
{
    return static_cast<LONG>(error);
}

struct [[nodiscard]] Resolved {
    LONG error = 0;
    KeyRef key{};
};

// The database and key behind a handle. The user's root is looked up afresh on every call, so a
// changed XDG_CONFIG_HOME takes effect at once.
Resolved Resolve(HKEY handle)
{
    if (handle == HKEY_CURRENT_USER) {
        auto file = regdb::UserRegistryFile();
        if (!file)
            return {Code(ERROR_CANTOPEN)};
        return {0, KeyRef{std::move(*file), regdb::kRootKey}};
    }
    auto key = regdb::FindHandle(handle);
    if (!key)
        return {Code(ERROR_INVALID_HANDLE)};
    return {0, std::move(*key)};
}

} // namespace

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result)
{
    if (result == nullptr)
        return Code(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    const Resolved parent = Resolve(key);
    if (parent.error != 0)
        return parent.error;
    const auto path = regdb::SplitKeyPath(subKey != nullptr ? subKey : "");
    if (!path)
        return Code(ERROR_BAD_PATHNAME);
    if (path->empty()) {
        *result = key;
        return 0;
    }
    Store store;
    if (const LONG error = Store::open(parent.key.file, store); error != 0)
        return error;
    const auto found = store.findKey(parent.key.key, *path);
    if (found.error != 0)
        return found.error;
    *result = regdb::AddHandle({parent.key.file, found.key});
    return 0;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR /*className*/, DWORD options, REGSAM /*desired*/,
                     SECURITY_ATTRIBUTES* /*securityAttributes*/, PHKEY result, LPDWORD disposition)
{
    if (result == nullptr || subKey == nullptr || reserved != 0)
        return Code(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    // Every key is kept on disk; volatile keys are not offered.
    if (options != REG_OPTION_NON_VOLATILE)
        return Code(ERROR_INVALID_PARAMETER);
    const Resolved parent = Resolve(key);
    if (parent.error != 0)
        return parent.error;
    const auto path = regdb::SplitKeyPath(subKey);
    if (!path)
        return Code(ERROR_BAD_PATHNAME);
    Store store;
    if (const LONG error = Store::open(parent.key.file, store); error != 0)
        return error;
    const auto made = store.createKey(parent.key.key, *path);
    if (made.error != 0)
        return made.error;
    *result = regdb::AddHandle({parent.key.file, made.key});
    if (disposition != nullptr)
        *disposition = made.created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return 0;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    if (reserved != nullptr || (data != nullptr && dataSize == nullptr))
        return Code(ERROR_INVALID_PARAMETER);
    const Resolved owner = Resolve(key);
    if (owner.error != 0)
        return owner.error;
    Store store;
    if (const LONG error = Store::open(owner.key.file, store); error != 0)
        return error;
    const auto value = store.readValue(owner.key.key, valueName != nullptr ? valueName : "");
    if (value.error != 0)
        return value.error;
    if (value.data.size() > 0xffffffffu)
        return Code(ERROR_REGISTRY_CORRUPT);
    const auto needed = static_cast<DWORD>(value.data.size());
    if (type != nullptr)
        *type = value.type;
    if (dataSize == nullptr)
        return 0;
    if (data != nullptr && *dataSize < needed) {
        *dataSize = needed;
        return Code(ERROR_MORE_DATA);
    }
    if (data != nullptr && needed != 0)
        std::memcpy(data, value.data.data(), needed);
    *dataSize = needed;
    return 0;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize)
{
    if (reserved != 0 || (data == nullptr && dataSize != 0))
        return Code(ERROR_INVALID_PARAMETER);
    const Resolved owner = Resolve(key);
    if (owner.error != 0)
        return owner.error;
    Store store;
    if (const LONG error = Store::open(owner.key.file, store); error != 0)
        return error;
    return store.writeValue(owner.key.key, valueName != nullptr ? valueName : "", type,
                            std::span<const unsigned char>(data, data != nullptr ? dataSize : 0));
}

std::string RegUserDatabaseFile()
{
    const auto file = regdb::UserRegistryFile();
    return file ? file->string() : std::string();
}

std::string RegTakeMovedAsideDatabase()
{
    return regdb::TakeMovedAsideDatabase();
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return 0;
    return regdb::RemoveHandle(key) ? 0 : Code(ERROR_INVALID_HANDLE);
}

} // namespace win32
