// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/registry_handles.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace win32::regdb {

namespace {

// Predefined root keys live at 0x80000000 and just above; opened handles never take those values.
constexpr std::uintptr_t kPredefinedFirst = 0x80000000;
constexpr std::uintptr_t kPredefinedLast = 0x800000ff;
constexpr std::uintptr_t kHandleStep = 4;

struct Table {
    std::mutex mutex;
    std::map<std::uintptr_t, KeyRef> keys;
    std::uintptr_t last = 0;
};

Table& TheTable()
{
    static Table table;
    return table;
}

std::uintptr_t ValueOf(HKEY handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}

} // namespace

HKEY AddHandle(KeyRef key)
{
    Table& table = TheTable();
    const std::lock_guard lock(table.mutex);
    do {
        table.last += kHandleStep;
    } while (table.last == 0 || (table.last >= kPredefinedFirst && table.last <= kPredefinedLast) ||
             table.keys.contains(table.last));
    table.keys.emplace(table.last, std::move(key));
    return reinterpret_cast<HKEY>(table.last);
}

std::optional<KeyRef> FindHandle(HKEY handle)
{
    Table& table = TheTable();
    const std::lock_guard lock(table.mutex);
    const auto it = table.keys.find(ValueOf(handle));
    if (it == table.keys.end())
        return std::nullopt;
    return it->second;
}

bool RemoveHandle(HKEY handle)
{
    Table& table = TheTable();
    const std::lock_guard lock(table.mutex);
    return table.keys.erase(ValueOf(handle)) == 1;
}

} // namespace win32::regdb
