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
    std::string mountPoint;
    std::string fsType; // "fuse.sshfs" for a FUSE file system with a subtype
    std::string source;
};

// Lines that do not have the mountinfo form are skipped. Octal escapes (\040 for a blank) are
// decoded.
[[nodiscard]] std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The mount that an absolute, canonical path lies on, found the way the kernel walks a path:
// from the root mount down through the mounts crossed on the way, the topmost of mounts stacked
// on one point. Nothing when the table has no root mount.
[[nodiscard]] const MountEntry* FindMount(const std::vector<MountEntry>& mounts, std::string_view path);

// The text of /proc/self/mountinfo, or nothing when it cannot be read.
[[nodiscard]] std::optional<std::string> ReadMountInfo();

} // namespace win32::mounts
