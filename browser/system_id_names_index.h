// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Today's vendor and device names from the system's PCI ID list, in an index of the program's
// own: the list read once into two sorted tables, so that renaming tens of thousands of tree
// nodes costs a binary search each rather than a trip through libpci. It reads the list as
// libpci does and refuses one that libpci would refuse, so the names are the same as
// SystemIdNames gives (system_id_names.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace browser {

class SystemIdIndex {
public:
    // The index of a list's text; nothing for a list libpci would not read.
    [[nodiscard]] static std::optional<SystemIdIndex> Parse(std::string_view text);
    // The list in the file at `path`; nothing when it cannot be read, is compressed (libpci
    // then reads it itself) or is not a well-formed list.
    [[nodiscard]] static std::optional<SystemIdIndex> Read(const std::string& path);

    // Each is nothing when the list has no name for the identifiers.
    [[nodiscard]] std::optional<std::string_view> vendor(std::uint16_t vendorId) const;
    [[nodiscard]] std::optional<std::string_view> device(std::uint16_t vendorId, std::uint16_t deviceId) const;

private:
    struct Entry {
        std::uint32_t key; // vendor, or vendor << 16 | device
        std::uint32_t offset;
        std::uint32_t length;
    };
    [[nodiscard]] std::optional<std::string_view> find(const std::vector<Entry>& entries, std::uint32_t key) const;

    std::string m_names;
    std::vector<Entry> m_vendors;
    std::vector<Entry> m_devices;
};

// The index of the list SharedSystemIdNames reads (system_id_names.h), built once per list. A
// short list is read at once; a long one, which takes more than a frame, on a thread of its
// own, started by the first call. Nothing while it is being read, and when there is no list or
// it cannot be indexed (`SystemIdIndexFailed` then says so). Not for use from more than one
// thread.
[[nodiscard]] const SystemIdIndex* SharedSystemIdIndex();
[[nodiscard]] bool SystemIdIndexFailed();

} // namespace browser
