// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/registry_location.h"

#include <cstdlib>
#include <string_view>

#include <pwd.h>
#include <unistd.h>

namespace win32::regdb {

namespace {

std::optional<std::filesystem::path> AbsoluteFromEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> HomeFolder()
{
    if (auto home = AbsoluteFromEnv("HOME"))
        return home;
    // Services and su sessions may run without HOME; the password database still knows it.
    const passwd* entry = getpwuid(getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/')
        return std::nullopt;
    return std::filesystem::path(entry->pw_dir);
}

} // namespace

std::optional<std::filesystem::path> UserRegistryFile()
{
    std::optional<std::filesystem::path> config = AbsoluteFromEnv("XDG_CONFIG_HOME");
    if (!config) {
        const auto home = HomeFolder();
        if (!home)
            return std::nullopt;
        config = *home / ".config";
    }
    return *config / "Orvane" / "Slotweave" / "registry.sqlite3";
}

} // namespace win32::regdb
