// SPDX-License-Identifier: GPL-2.0-or-later
// Registers "CFGSNAP" with three records on bus 0 (0:0:0 8086:1237 host bridge, 0:1:0 8086:7000
// ISA bridge, 0:2:0 1234:1111 display) and answers a function's whole space with its 256 bytes.
// While the file that SLOTWEAVE_TEST_HOLD_FILE names exists, each such request waits: it first
// writes that name with ".held" appended, then answers once the file is gone. A test so holds the
// driver in the middle of a request for as long as it likes.

#include "tests/drivers/scan_test_driver.h"

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr testdrivers::ScriptedRecord kRecords[] = {
    {0x00, 0, 0x8086, 0x1237, 0x060000, 0x00, 0x21, sizeof(cfgsnap::ScanRecord)},
    {0x08, 0, 0x8086, 0x7000, 0x060100, 0x00, 0x42, sizeof(cfgsnap::ScanRecord)},
    {0x10, 0, 0x1234, 0x1111, 0x030000, 0x00, 0x63, sizeof(cfgsnap::ScanRecord)},
};
constexpr useconds_t kHoldPollMicroseconds = 10'000;

void WaitWhileHeld()
{
    const char* hold = std::getenv("SLOTWEAVE_TEST_HOLD_FILE");
    if (hold == nullptr || *hold == '\0')
        return;
    struct stat info {};
    if (::stat(hold, &info) != 0)
        return;
    const std::string held = std::string(hold) + ".held";
    const int fd = ::open(held.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    while (::stat(hold, &info) == 0)
        ::usleep(kHoldPollMicroseconds);
}

SlotweaveStatus ReadSpace(const void* input, std::uint32_t inputSize, void* output, std::uint32_t outputSize,
                          std::uint32_t* bytesReturned)
{
    if (input == nullptr || inputSize < sizeof(cfgsnap::ConfigSpaceRequest))
        return win32::ERROR_INVALID_PARAMETER;
    if (outputSize < cfgsnap::kConfigSpaceSize)
        return win32::ERROR_INSUFFICIENT_BUFFER;
    cfgsnap::ConfigSpaceRequest request{};
    std::memcpy(&request, input, sizeof request);
    WaitWhileHeld();
    for (const testdrivers::ScriptedRecord& scripted : kRecords) {
        if (scripted.slotNumber != request.slotNumber || scripted.busNumber != request.busNumber)
            continue;
        cfgsnap::ScanRecord record;
        testdrivers::FillRecord(scripted, record);
        std::memcpy(output, record.configSpace, cfgsnap::kConfigSpaceSize);
        *bytesReturned = cfgsnap::kConfigSpaceSize;
        return 0;
    }
    return win32::ERROR_GEN_FAILURE;
}

SlotweaveStatus Control(void*, std::uint32_t code, const void* input, std::uint32_t inputSize, void* output,
                        std::uint32_t outputSize, std::uint32_t* bytesReturned)
{
    if (code == cfgsnap::IOCTL_READ_CONFIG_SPACE)
        return ReadSpace(input, inputSize, output, outputSize, bytesReturned);
    static const testdrivers::ScanScript script{kRecords, std::size(kRecords), 0};
    return testdrivers::ScanControl(script, code, output, outputSize, bytesReturned);
}

} // namespace

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver* driver)
{
    return testdrivers::RegisterScanDevice(driver, Control, nullptr);
}
