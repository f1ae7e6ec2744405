// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The mount table as /proc/self/mountinfo gives it, and the mount that holds a path.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32::mounts {

struct MountEntry {
    int id = 0;
    int parentId = 0;
    unsigned major = 0;
    unsigned minor = 0;
    std::string root; // the folder of the file system that is mounted, "/" for all of it
    std::string mountPoint;
    std::string fsType; // "fuse.sshfs" for a FUSE file system with a subtype
    std::string source;
    std::string superOptions; // the file system's own, such as overlay's "lowerdir=..."
};

// Lines that do not have the mountinfo form are skipped. Octal escapes (\040 for a blank) are
// decoded.
[[nodiscard]] std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The mount that an absolute, canonical path lies on, found the way the kernel walks a path:
// from the root mount down through the mounts crossed on the way, the topmost of mounts stacked
// on one point. In a chroot or container whose root is no mount of its own the table lists no
// root mount, only those below it (/proc, /dev...): the walk then starts from the one of those
// that holds the path, and finds nothing for a path that lies on none of them.
[[nodiscard]] const MountEntry* FindMount(const std::vector<MountEntry>& mounts, std::string_view path);

// The value of `name` in a comma-separated option list ("upperdir" in "rw,upperdir=/u"), or
// nothing when the list does not have it.
[[nodiscard]] std::optional<std::string> OptionValue(std::string_view options, std::string_view name);

// The text of /proc/self/mountinfo, or nothing when it cannot be read.
[[nodiscard]] std::optional<std::string> ReadMountInfo();

} // namespace win32::mounts
