// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/registry_key_path.h"

namespace win32::regdb {

std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path)
{
    std::vector<std::string> names;
    if (path.empty())
        return names;
    if (path.front() == '\\')
        return std::nullopt;
    if (path.back() == '\\')
        path.remove_suffix(1);
    while (true) {
        const auto end = path.find('\\');
        const std::string_view name = path.substr(0, end);
        if (name.empty())
            return std::nullopt;
        names.emplace_back(name);
        if (end == std::string_view::npos)
            return names;
        path.remove_prefix(end + 1);
    }
}

} // namespace win32::regdb
