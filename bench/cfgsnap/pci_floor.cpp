// SPDX-License-Identifier: GPL-2.0-or-later
// The floor for reading the live bus: what no reader can do without, and nothing else. It reads
// the first 256 bytes of each function's configuration space from sysfs, as the driver does for a
// whole record, so that a driver run on the live bus can be timed against it.
//   pci_floor
// Prints the number of functions read; exits 1 when none could be.

#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* kDevices = "/sys/bus/pci/devices";
constexpr std::size_t kRecordBytes = 256;

} // namespace

int main()
{
    unsigned long count = 0;
    std::error_code error;
    unsigned char bytes[kRecordBytes];
    for (const auto& entry : std::filesystem::directory_iterator(kDevices, error)) {
        const std::string config = entry.path().string() + "/config";
        const int fd = ::open(config.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::pread(fd, bytes, sizeof bytes, 0) > 0)
            ++count;
        ::close(fd);
    }
    std::printf("%lu\n", count);
    return count != 0 ? 0 : 1;
}
