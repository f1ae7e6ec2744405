// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/system_id_names_index.h"

#include "browser/system_id_names.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

namespace browser {

namespace {

// libpci refuses a line this long or longer.
constexpr std::size_t kMaxLine = 1023;
constexpr char kGzipMagic[] = {'\x1f', '\x8b'};

bool white(char c)
{
    return c == ' ' || c == '\t';
}

// Exactly `digits` hexadecimal digits at the start of `text`.
std::optional<std::uint32_t> hex(std::string_view text, std::size_t digits)
{
    if (text.size() < digits)
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value << 4 | digit;
    }
    return value;
}

// An identifier of `digits` digits followed by white space, as every entry starts.
bool idAt(std::string_view text, std::size_t digits)
{
    return hex(text, digits).has_value() && text.size() > digits && white(text[digits]);
}

// Where a line's name starts after its identifiers, or nothing when it has none.
std::optional<std::string_view> nameAfter(std::string_view text, std::size_t skip)
{
    std::size_t at = skip;
    while (at < text.size() && white(text[at]))
        ++at;
    if (at >= text.size())
        return std::nullopt;
    return text.substr(at);
}

// A list up to this size is read within a millisecond or so; a longer one (the system's full
// list is over a megabyte) on a thread of its own.
constexpr std::uintmax_t kReadAtOnceBytes = 64 * 1024;

struct SharedIndex {
    std::uint64_t choice = 0;
    bool started = false;
    std::future<std::optional<SystemIdIndex>> reading;
    std::optional<SystemIdIndex> index;
    bool failed = false;
};

SharedIndex& sharedIndex()
{
    static SharedIndex shared;
    return shared;
}

// The blocks of the list, as libpci tells them apart.
enum class Block { None, Vendor, GenericSubsystem, Class, Unknown };

} // namespace

std::optional<SystemIdIndex> SystemIdIndex::Parse(std::string_view text)
{
    SystemIdIndex index;
    Block block = Block::None;
    std::uint32_t vendor = 0;
    // Within a vendor: whether a device came before, so that a subsystem has one to go with.
    bool device = false;
    bool subClass = false;
    const auto add = [&index](std::vector<Entry>& entries, std::uint32_t key, std::string_view name) {
        entries.push_back(
            {key, static_cast<std::uint32_t>(index.m_names.size()), static_cast<std::uint32_t>(name.size())});
        index.m_names.append(name);
    };
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.size() >= kMaxLine)
            return std::nullopt;
        // A line ends at its first carriage return too, and one blank or tab at its end goes.
        line = line.substr(0, std::min(line.find('\r'), line.size()));
        if (!line.empty() && white(line.back()))
            line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        const std::size_t nest = std::min(line.find_first_not_of('\t'), line.size());
        const std::string_view entry = line.substr(nest);

        if (nest == 0) {
            if (entry.size() >= 2 && entry[0] == 'C' && entry[1] == ' ') {
                if (!idAt(entry.substr(2), 2) || !nameAfter(entry, 5))
                    return std::nullopt;
                block = Block::Class;
                subClass = false;
            } else if (entry.size() >= 2 && entry[0] == 'S' && entry[1] == ' ') {
                if (!hex(entry.substr(2), 4) || entry.size() != 6)
                    return std::nullopt;
                const auto subsystemVendor = static_cast<std::uint32_t>(*hex(entry.substr(2), 4));
                if (std::none_of(index.m_vendors.begin(), index.m_vendors.end(),
                                 [&](const Entry& known) { return known.key == subsystemVendor; }))
                    return std::nullopt;
                block = Block::GenericSubsystem;
            } else if (entry.size() >= 2 && entry[0] >= 'A' && entry[0] <= 'Z' && entry[1] == ' ') {
                block = Block::Unknown;
            } else {
                const std::optional<std::string_view> name = idAt(entry, 4) ? nameAfter(entry, 5) : std::nullopt;
                if (!name)
                    return std::nullopt;
                vendor = *hex(entry, 4);
                add(index.m_vendors, vendor, *name);
                block = Block::Vendor;
                device = false;
            }
            continue;
        }
        if (block == Block::Unknown)
            continue;
        // Every other entry needs its identifiers and a name; only devices are kept.
        if (nest == 1 && (block == Block::Vendor || block == Block::GenericSubsystem)) {
            const std::optional<std::string_view> name = idAt(entry, 4) ? nameAfter(entry, 5) : std::nullopt;
            if (!name)
                return std::nullopt;
            if (block == Block::Vendor) {
                add(index.m_devices, vendor << 16 | *hex(entry, 4), *name);
                device = true;
            }
        } else if (nest == 1 && block == Block::Class) {
            if (!idAt(entry, 2) || !nameAfter(entry, 3))
                return std::nullopt;
            subClass = true;
        } else if (nest == 2 && block == Block::Vendor && device) {
            if (!idAt(entry, 4) || !idAt(entry.substr(5), 4) || !nameAfter(entry, 10))
                return std::nullopt;
        } else if (nest == 2 && block == Block::Class && subClass) {
            if (!idAt(entry, 2) || !nameAfter(entry, 3))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // A list that names the same thing twice is refused as a whole.
    for (std::vector<Entry>* entries : {&index.m_vendors, &index.m_devices}) {
        std::stable_sort(entries->begin(), entries->end(),
                         [](const Entry& a, const Entry& b) { return a.key < b.key; });
        if (std::adjacent_find(entries->begin(), entries->end(),
                               [](const Entry& a, const Entry& b) { return a.key == b.key; }) != entries->end())
            return std::nullopt;
    }
    return index;
}

std::optional<SystemIdIndex> SystemIdIndex::Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    if (text.size() >= 2 && text[0] == kGzipMagic[0] && text[1] == kGzipMagic[1])
        return std::nullopt;
    return Parse(text);
}

std::optional<std::string_view> SystemIdIndex::find(const std::vector<Entry>& entries, std::uint32_t key) const
{
    const auto found = std::lower_bound(entries.begin(), entries.end(), key,
                                        [](const Entry& entry, std::uint32_t wanted) { return entry.key < wanted; });
    if (found == entries.end() || found->key != key)
        return std::nullopt;
    return std::string_view(m_names).substr(found->offset, found->length);
}

std::optional<std::string_view> SystemIdIndex::vendor(std::uint16_t vendorId) const
{
    return find(m_vendors, vendorId);
}

std::optional<std::string_view> SystemIdIndex::device(std::uint16_t vendorId, std::uint16_t deviceId) const
{
    return find(m_devices, std::uint32_t{vendorId} << 16 | deviceId);
}

const SystemIdIndex* SharedSystemIdIndex()
{
    SharedIndex& shared = sharedIndex();
    if (!shared.started || shared.choice != SystemIdListChoice()) {
        // A list read for an earlier choice is waited for and dropped.
        if (shared.reading.valid())
            shared.reading.wait();
        shared = SharedIndex{};
        shared.started = true;
        shared.choice = SystemIdListChoice();
        const std::optional<std::string> path = SystemIdListPath();
        std::error_code error;
        const std::uintmax_t size = path ? std::filesystem::file_size(*path, error) : 0;
        if (!path || error) {
            shared.failed = true;
        } else if (size <= kReadAtOnceBytes) {
            shared.index = SystemIdIndex::Read(*path);
            shared.failed = !shared.index;
        } else {
            shared.reading = std::async(std::launch::async, [file = *path] { return SystemIdIndex::Read(file); });
        }
    }
    if (shared.reading.valid()) {
        if (shared.reading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return nullptr;
        shared.index = shared.reading.get();
        shared.failed = !shared.index;
    }
    return shared.index ? &*shared.index : nullptr;
}

bool SystemIdIndexFailed()
{
    const SharedIndex& shared = sharedIndex();
    return shared.started && shared.failed && shared.choice == SystemIdListChoice();
}

} // namespace browser
