// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the registry store checks about its file before SQLite opens it, and the record of the
// files whose every page this process has read once already.

#include "platform/win32_types.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace win32::regdb {

// 0 when the database (and each journal beside it) is a regular file or missing.
// ERROR_STOPPED_ON_SYMLINK when one is a symbolic link: SQLite would follow it, create a dangling
// link's target and write wherever it points. ERROR_CANTOPEN for any other kind of file, which
// is no database and, as a FIFO, would keep the open waiting.
[[nodiscard]] LONG CheckDatabaseFileKind(const std::filesystem::path& file);

// One file on one file system: a file made anew under the same name (a copy moved aside, a new
// one in its place) is another file.
struct FileIdentity {
    std::string path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

[[nodiscard]] std::optional<FileIdentity> IdentityOf(const std::filesystem::path& file);

// Reading every page of a large file takes long (about a second per gigabyte), and the program
// opens the database for every call: each file is read whole once per process. Damage that
// appears later is still found by SQLite on each page that a call reads.
[[nodiscard]] bool PagesCheckedBefore(const FileIdentity& file);
void NotePagesChecked(const FileIdentity& file);

} // namespace win32::regdb
