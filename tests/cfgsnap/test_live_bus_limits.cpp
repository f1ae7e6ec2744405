// SPDX-License-Identifier: GPL-2.0-or-later
// The live bus read in this process while it may open no more files: the scan fails as a whole
// with "too many open files" and says where, instead of reading as "not supported" or as a bus
// with functions missing.

#include "cfgsnap/bus_reader.h"

#include "platform/win32_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Lowers the soft limit on open files a little above what is open now and fills the free
// places below it, so that no further file can be opened; puts everything back at the end.
class NoMoreFiles {
public:
    NoMoreFiles()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        int highest = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        rlimit lowered = m_saved;
        lowered.rlim_cur = static_cast<rlim_t>(highest) + 8;
        if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0)
            return;
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                m_applied = errno == EMFILE;
                break;
            }
            m_filler.push_back(fd);
        }
    }
    ~NoMoreFiles()
    {
        for (int fd : m_filler)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    bool applied() const { return m_applied; }

private:
    rlimit m_saved{};
    std::vector<int> m_filler;
    bool m_applied = false;
};

TEST(LiveBus, RunningOutOfFileDescriptorsIsReportedAsSuch)
{
    if (!std::filesystem::exists("/sys/bus/pci/devices"))
        GTEST_SKIP() << "this machine shows no PCI bus in sysfs";
    cfgsnap::BusScan scan;
    {
        NoMoreFiles limit;
        ASSERT_TRUE(limit.applied());
        scan = cfgsnap::ReadBus(nullptr);
    }
    EXPECT_EQ(scan.error, win32::ERROR_TOO_MANY_OPEN_FILES);
    EXPECT_TRUE(scan.records.empty());
    EXPECT_EQ(scan.reason.rfind("the live bus: ", 0), 0u) << scan.reason;

    // With room again the same process reads the bus.
    const cfgsnap::BusScan again = cfgsnap::ReadBus(nullptr);
    EXPECT_EQ(again.error, 0u) << again.reason;
    EXPECT_FALSE(again.records.empty());
}

} // namespace
