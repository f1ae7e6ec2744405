// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/saved_bus_caption.h"

#include "browser/shown_file_name.h"

#include <string_view>

std::string SavedBusCaption(const std::string& caption, const char* dumpPath)
{
    if (dumpPath == nullptr || *dumpPath == '\0')
        return caption;
    std::string_view name(dumpPath);
    while (name.size() > 1 && name.back() == '/')
        name.remove_suffix(1);
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos && name.size() > 1)
        name.remove_prefix(slash + 1);
    return caption + " - " + ShownFileName(name);
}
