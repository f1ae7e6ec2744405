// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/mount_table.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace win32::mounts {

namespace {

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const auto start = line.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        line.remove_prefix(start);
        const auto end = line.find(' ');
        fields.push_back(line.substr(0, end));
        line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    }
    return fields;
}

template <typename Number> bool ParseNumber(std::string_view text, Number& out)
{
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

// The kernel writes blank, tab, line feed and backslash in names as \ooo.
std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' && text[i + 2] >= '0' &&
            text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<MountEntry> ParseLine(std::string_view line)
{
    const auto fields = Fields(line);
    // id, parent, major:minor, root, mount point, options, optional fields, "-", type, source
    if (fields.size() < 9)
        return std::nullopt;
    MountEntry entry;
    const auto colon = fields[2].find(':');
    if (!ParseNumber(fields[0], entry.id) || !ParseNumber(fields[1], entry.parentId) ||
        colon == std::string_view::npos || !ParseNumber(fields[2].substr(0, colon), entry.major) ||
        !ParseNumber(fields[2].substr(colon + 1), entry.minor) || fields[4].empty() || fields[4][0] != '/')
        return std::nullopt;
    std::size_t separator = 6;
    while (separator < fields.size() && fields[separator] != "-")
        ++separator;
    if (separator + 1 >= fields.size())
        return std::nullopt;
    entry.root = Unescape(fields[3]);
    entry.mountPoint = Unescape(fields[4]);
    entry.fsType = Unescape(fields[separator + 1]);
    if (separator + 2 < fields.size())
        entry.source = Unescape(fields[separator + 2]);
    if (separator + 3 < fields.size())
        entry.superOptions = Unescape(fields[separator + 3]);
    return entry;
}

bool Holds(std::string_view mountPoint, std::string_view path)
{
    if (mountPoint == "/")
        return true;
    return path.starts_with(mountPoint) && (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

bool IsListed(const std::vector<MountEntry>& mounts, const MountEntry& entry, int id)
{
    for (const MountEntry& other : mounts) {
        if (other.id == id && &other != &entry)
            return true;
    }
    return false;
}

// Where the walk starts: the root mount, or where the table has none, the mount whose parent
// is not listed (it lies outside what this process sees) that holds the path most closely.
const MountEntry* StartMount(const std::vector<MountEntry>& mounts, std::string_view path)
{
    const MountEntry* firstRoot = nullptr;
    const MountEntry* closest = nullptr;
    for (const MountEntry& entry : mounts) {
        const bool top = !IsListed(mounts, entry, entry.parentId);
        if (entry.mountPoint == "/") {
            if (top)
                return &entry;
            if (firstRoot == nullptr)
                firstRoot = &entry;
        } else if (top && Holds(entry.mountPoint, path) &&
                   (closest == nullptr || entry.mountPoint.size() >= closest->mountPoint.size())) {
            closest = &entry;
        }
    }
    return firstRoot != nullptr ? firstRoot : closest;
}

} // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text)
{
    std::vector<MountEntry> mounts;
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (auto entry = ParseLine(text.substr(0, end)))
            mounts.push_back(std::move(*entry));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return mounts;
}

const MountEntry* FindMount(const std::vector<MountEntry>& mounts, std::string_view path)
{
    const MountEntry* current = StartMount(mounts, path);
    // Each step goes one mount deeper; a table with a cycle in it stops after as many steps.
    for (std::size_t step = 0; current != nullptr && step < mounts.size(); ++step) {
        const MountEntry* crossed = nullptr;
        for (const MountEntry& entry : mounts) {
            if (&entry == current || entry.parentId != current->id || !Holds(entry.mountPoint, path))
                continue;
            // The walk meets the shortest mount point first; of mounts stacked there the last is on top.
            if (crossed == nullptr || entry.mountPoint.size() <= crossed->mountPoint.size())
                crossed = &entry;
        }
        if (crossed == nullptr)
            return current;
        current = crossed;
    }
    return current;
}

std::optional<std::string> OptionValue(std::string_view options, std::string_view name)
{
    while (!options.empty()) {
        const auto comma = options.find(',');
        const std::string_view option = options.substr(0, comma);
        if (option.size() > name.size() && option.starts_with(name) && option[name.size()] == '=')
            return std::string(option.substr(name.size() + 1));
        options.remove_prefix(comma == std::string_view::npos ? options.size() : comma + 1);
    }
    return std::nullopt;
}

std::optional<std::string> ReadMountInfo()
{
    std::ifstream in("/proc/self/mountinfo");
    if (!in)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return text;
}

} // namespace win32::mounts
