// SPDX-License-Identifier: GPL-2.0-or-later
// The driver's request for one function's whole configuration space: from a saved bus as the
// dump gives it (64, 256 or 4096 bytes), from the live bus as the system gives it, and refused
// for a function that is not there or a caller that gives too little room.

#include "cfgsnap/cfgsnap_ioctl.h"
#include "platform/file_api.h"
#include "platform/last_error.h"
#include "platform/win32_errors.h"
#include "tests/cfgsnap/cfgsnap_service.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" {
#include <pci/pci.h>
}

namespace {

using namespace win32;

std::string Fixture(const std::string& name)
{
    return std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/" + name;
}

struct SpaceAnswer {
    BOOL ok = FALSE;
    DWORD error = 0;
    DWORD returned = 0;
    std::array<std::uint8_t, cfgsnap::kExtendedConfigSpaceSize> bytes{};
};

class Device {
public:
    Device()
        : m_handle(CreateFileA(cfgsnap::kDevicePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr))
    {
    }
    ~Device()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    [[nodiscard]] bool open() const { return m_handle != INVALID_HANDLE_VALUE; }

    SpaceAnswer space(std::uint32_t busNumber, unsigned device, unsigned function,
                      DWORD outputSize = cfgsnap::kExtendedConfigSpaceSize)
    {
        SpaceAnswer answer;
        cfgsnap::ConfigSpaceRequest request{cfgsnap::MakeSlotNumber(device, function), busNumber};
        answer.ok = DeviceIoControl(m_handle, cfgsnap::IOCTL_READ_CONFIG_SPACE, &request, sizeof request,
                                    answer.bytes.data(), outputSize, &answer.returned, nullptr);
        answer.error = answer.ok ? 0 : GetLastError();
        return answer;
    }

    HANDLE handle() const { return m_handle; }

private:
    HANDLE m_handle;
};

// A saved bus of three functions on two domains, one given whole (4096 bytes), one as
// `lspci -xxx` gives it and one as `lspci -x` does, each byte distinct by its offset.
std::string WriteMixedDump(const std::filesystem::path& folder)
{
    const auto path = (folder / "mixed.txt").string();
    std::ofstream out(path);
    const auto function = [&](const char* address, std::size_t size, unsigned seed) {
        out << address << " Device\n";
        for (std::size_t line = 0; line < size; line += 16) {
            char offset[8];
            std::snprintf(offset, sizeof offset, "%02zx:", line);
            out << offset;
            for (std::size_t i = line; i < line + 16; ++i) {
                char byte[4];
                std::snprintf(byte, sizeof byte, " %02x", static_cast<unsigned>((i * 7 + seed) & 0xff));
                out << byte;
            }
            out << '\n';
        }
        out << '\n';
    };
    function("0000:00:1f.3", 4096, 1);
    function("0000:02:00.0", 256, 2);
    function("0001:00:02.1", 64, 3);
    return path;
}

std::uint8_t Expected(std::size_t offset, unsigned seed)
{
    return static_cast<std::uint8_t>((offset * 7 + seed) & 0xff);
}

class ConfigSpaceRequest : public ::testing::Test {
protected:
    testsupport::TempDir m_folder;
};

TEST_F(ConfigSpaceRequest, ASavedBusAnswersWithAsMuchAsItsDumpGave)
{
    cfgsnaptest::CfgsnapService service;
    ASSERT_TRUE(service.started());
    const std::string dump = WriteMixedDump(m_folder.path());
    testsupport::ScopedEnv env("CFGSNAP_DUMP", dump);
    ASSERT_TRUE(service.restart());
    Device device;
    ASSERT_TRUE(device.open());

    struct Case {
        std::uint32_t busNumber;
        unsigned device, function;
        std::size_t size;
        unsigned seed;
    };
    for (const Case& c : {Case{0, 0x1f, 3, 4096, 1}, Case{2, 0, 0, 256, 2}, Case{256, 2, 1, 64, 3}}) {
        SCOPED_TRACE(c.busNumber * 1000 + c.device * 10 + c.function);
        // No scan before: the driver reads the file for the request.
        const SpaceAnswer answer = device.space(c.busNumber, c.device, c.function);
        ASSERT_TRUE(answer.ok) << answer.error;
        EXPECT_EQ(answer.returned, c.size);
        for (std::size_t i = 0; i < cfgsnap::kExtendedConfigSpaceSize; ++i)
            ASSERT_EQ(answer.bytes[i], i < c.size ? Expected(i, c.seed) : 0) << "offset " << i;
    }
}

TEST_F(ConfigSpaceRequest, AnswersAfterTheScanAndAfterTheDeviceWasOpenedAgain)
{
    cfgsnaptest::CfgsnapService service;
    ASSERT_TRUE(service.started());
    const std::string dump = WriteMixedDump(m_folder.path());
    const cfgsnaptest::DriverScan scan = service.read(dump);
    ASSERT_EQ(scan.records.size(), 3u);
    testsupport::ScopedEnv env("CFGSNAP_DUMP", dump);
    for (int open = 0; open < 2; ++open) {
        Device device;
        ASSERT_TRUE(device.open());
        const SpaceAnswer answer = device.space(0, 0x1f, 3);
        ASSERT_TRUE(answer.ok) << answer.error;
        EXPECT_EQ(answer.returned, 4096u);
        EXPECT_EQ(answer.bytes[0xfff], Expected(0xfff, 1));
    }
}

TEST_F(ConfigSpaceRequest, RefusesAMissingFunctionAndTooLittleRoom)
{
    cfgsnaptest::CfgsnapService service;
    ASSERT_TRUE(service.started());
    testsupport::ScopedEnv env("CFGSNAP_DUMP", WriteMixedDump(m_folder.path()));
    ASSERT_TRUE(service.restart());
    Device device;
    ASSERT_TRUE(device.open());

    EXPECT_EQ(device.space(0, 0x1f, 2).error, ERROR_FILE_NOT_FOUND);
    // Domain 1's function is not domain 0's.
    EXPECT_EQ(device.space(0, 2, 1).error, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(device.space(0, 0x1f, 3, cfgsnap::kExtendedConfigSpaceSize - 1).error, ERROR_INSUFFICIENT_BUFFER);

    std::array<std::uint8_t, cfgsnap::kExtendedConfigSpaceSize> output{};
    DWORD returned = 0;
    std::uint32_t shortInput = 0;
    EXPECT_FALSE(DeviceIoControl(device.handle(), cfgsnap::IOCTL_READ_CONFIG_SPACE, &shortInput, sizeof shortInput,
                                 output.data(), output.size(), &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(DeviceIoControl(device.handle(), cfgsnap::IOCTL_READ_CONFIG_SPACE, nullptr, 0, output.data(),
                                 output.size(), &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ConfigSpaceRequest, ASavedBusThatCannotBeReadFailsAsTheScanWould)
{
    cfgsnaptest::CfgsnapService service;
    ASSERT_TRUE(service.started());
    testsupport::ScopedEnv env("CFGSNAP_DUMP", Fixture("cfgsnap_malformed.txt"));
    ASSERT_TRUE(service.restart());
    Device device;
    ASSERT_TRUE(device.open());
    EXPECT_EQ(device.space(0, 0, 0).error, ERROR_INVALID_DATA);
}

// The live bus as libpci gives it to this process, for comparison.
struct LiveFunction {
    std::uint32_t busNumber;
    unsigned device, function;
    std::vector<std::uint8_t> bytes; // as far as libpci reads it at once
};

std::vector<LiveFunction> ReadLiveWithLibpci()
{
    std::vector<LiveFunction> functions;
    pci_access* access = pci_alloc();
    pci_init(access);
    pci_scan_bus(access);
    for (pci_dev* dev = access->devices; dev != nullptr; dev = dev->next) {
        LiveFunction function{static_cast<std::uint32_t>(dev->domain) * 256u + dev->bus, dev->dev, dev->func, {}};
        for (int size : {4096, 256, 64}) {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
            if (pci_read_block(dev, 0, bytes.data(), size)) {
                function.bytes = std::move(bytes);
                break;
            }
        }
        functions.push_back(std::move(function));
    }
    pci_cleanup(access);
    return functions;
}

TEST_F(ConfigSpaceRequest, TheLiveBusGivesWhatTheSystemGivesThisProcess)
{
    const std::vector<LiveFunction> live = ReadLiveWithLibpci();
    if (live.empty())
        GTEST_SKIP() << "this machine shows no PCI function";
    cfgsnaptest::CfgsnapService service;
    ASSERT_TRUE(service.started());
    testsupport::ScopedEnv env("CFGSNAP_DUMP", "");
    ASSERT_TRUE(service.restart());
    Device device;
    ASSERT_TRUE(device.open());
    bool sawExtended = false;
    for (const LiveFunction& function : live) {
        SCOPED_TRACE(function.busNumber * 1000 + function.device * 10 + function.function);
        const SpaceAnswer answer = device.space(function.busNumber, function.device, function.function);
        ASSERT_TRUE(answer.ok) << answer.error;
        ASSERT_EQ(answer.returned, function.bytes.size());
        sawExtended = sawExtended || answer.returned == cfgsnap::kExtendedConfigSpaceSize;
        // The first 64 bytes only: status bits and counters of a live device may change between reads.
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_EQ(answer.bytes[i], function.bytes[i]) << "offset " << i;
    }
    if (geteuid() != 0) {
        EXPECT_FALSE(sawExtended) << "without rights only the header can be read";
    }
}

} // namespace
