// SPDX-License-Identifier: GPL-2.0-or-later
// The driver's request for what the system knows of one function: a saved bus answers with what
// its detail lines hold and nothing else, the live bus with what this machine's sysfs says, and
// the request is refused for a function that is not there or a caller with too little room.

#include "cfgsnap/cfgsnap_ioctl.h"
#include "cfgsnap/function_facts.h"
#include "platform/file_api.h"
#include "platform/last_error.h"
#include "platform/win32_errors.h"
#include "tests/cfgsnap/cfgsnap_service.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace win32;

std::string Fixture(const std::string& name)
{
    return std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/" + name;
}

struct FactsAnswer {
    BOOL ok = FALSE;
    DWORD error = 0;
    std::optional<cfgsnap::FunctionFacts> facts;
};

FactsAnswer AskFacts(std::uint32_t busNumber, unsigned device, unsigned function,
                     DWORD outputSize = cfgsnap::kFunctionFactsSize)
{
    FactsAnswer answer;
    const HANDLE handle =
        CreateFileA(cfgsnap::kDevicePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        answer.error = GetLastError();
        return answer;
    }
    cfgsnap::ConfigSpaceRequest request{cfgsnap::MakeSlotNumber(device, function), busNumber};
    std::vector<char> text(cfgsnap::kFunctionFactsSize);
    DWORD returned = 0;
    answer.ok = DeviceIoControl(handle, cfgsnap::IOCTL_READ_FUNCTION_FACTS, &request, sizeof request, text.data(),
                                outputSize, &returned, nullptr);
    answer.error = answer.ok ? 0 : GetLastError();
    CloseHandle(handle);
    if (answer.ok)
        answer.facts = cfgsnap::DecodeFacts(std::string_view(text.data(), returned));
    return answer;
}

TEST(FunctionFactsRequest, ASavedBusAnswersWithWhatItsLinesHoldAndNothingElse)
{
    cfgsnaptest::CfgsnapService service;
    ASSERT_TRUE(service.started());
    testsupport::ScopedEnv env("CFGSNAP_DUMP", Fixture("machine_kvm_vvk_xxx.txt"));
    ASSERT_TRUE(service.restart());
    // No scan before: the driver reads the file for the request.
    const FactsAnswer balloon = AskFacts(0, 1, 0);
    ASSERT_TRUE(balloon.ok) << balloon.error;
    ASSERT_TRUE(balloon.facts.has_value());
    ASSERT_NE(balloon.facts->find("Driver"), nullptr);
    EXPECT_EQ(balloon.facts->find("Driver")->value, "virtio-pci");
    EXPECT_EQ(balloon.facts->find("Driver")->source, "saved bus");
    EXPECT_EQ(balloon.facts->regionSize(0), 512u * 1024);
    // The file has no such lines: this machine's sysfs must not fill them in.
    for (const char* key : {"IOMMUGroup", "NUMANode", "PowerState", "Enable", "Modules", "Region0Flags"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(balloon.facts->find(key), nullptr);
    }
    // The host bridge's lines hold no region and no driver.
    const FactsAnswer bridge = AskFacts(0, 0, 0);
    ASSERT_TRUE(bridge.ok) << bridge.error;
    ASSERT_TRUE(bridge.facts.has_value());
    EXPECT_TRUE(bridge.facts->empty());
}

TEST(FunctionFactsRequest, ASavedBusWithoutDetailLinesKnowsNothingAndMissingFunctionsAreRefused)
{
    cfgsnaptest::CfgsnapService service;
    ASSERT_TRUE(service.started());
    testsupport::ScopedEnv env("CFGSNAP_DUMP", Fixture("machine_kvm_xxx.txt"));
    ASSERT_TRUE(service.restart());
    const FactsAnswer known = AskFacts(0, 3, 0);
    ASSERT_TRUE(known.ok) << known.error;
    ASSERT_TRUE(known.facts.has_value());
    EXPECT_TRUE(known.facts->empty());
    EXPECT_EQ(AskFacts(0, 0x1e, 7).error, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(AskFacts(0, 3, 0, cfgsnap::kFunctionFactsSize - 1).error, ERROR_INSUFFICIENT_BUFFER);
}

// The live bus, set against this machine's sysfs: the driver is the basename of the driver link,
// the IOMMU group that of iommu_group, and it needs no rights.
TEST(FunctionFactsRequest, TheLiveBusAnswersAsThisMachinesSysfsHasIt)
{
    namespace fs = std::filesystem;
    const fs::path devices = "/sys/bus/pci/devices";
    std::error_code error;
    if (!fs::is_directory(devices, error))
        GTEST_SKIP() << "this machine shows no PCI bus in sysfs";
    cfgsnaptest::CfgsnapService service;
    ASSERT_TRUE(service.started());
    testsupport::ScopedEnv env("CFGSNAP_DUMP", "");
    ASSERT_TRUE(service.restart());
    for (const auto& entry : fs::directory_iterator(devices)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        unsigned domain = 0, bus = 0, device = 0, function = 0;
        ASSERT_EQ(std::sscanf(name.c_str(), "%x:%x:%x.%x", &domain, &bus, &device, &function), 4);
        const FactsAnswer answer = AskFacts(domain * 256 + bus, device, function);
        ASSERT_TRUE(answer.ok) << answer.error;
        ASSERT_TRUE(answer.facts.has_value());
        for (const char* link : {"driver", "iommu_group"}) {
            const cfgsnap::Fact* fact = answer.facts->find(std::string(link) == "driver" ? "Driver" : "IOMMUGroup");
            if (fs::exists(entry.path() / link)) {
                ASSERT_NE(fact, nullptr) << link;
                EXPECT_EQ(fact->value, fs::read_symlink(entry.path() / link).filename().string());
            } else {
                EXPECT_EQ(fact, nullptr) << link;
            }
        }
        EXPECT_NE(answer.facts->find("PowerState"), nullptr);
    }
    EXPECT_EQ(AskFacts(0xffff * 256 + 0xff, 0x1f, 7).error, ERROR_FILE_NOT_FOUND);
}

} // namespace
