// SPDX-License-Identifier: GPL-2.0-or-later
// Memory running out during the run ends in a report in the dialog and a clean end of the run,
// never in std::terminate. This program replaces operator new so that a chosen allocation of a
// device page fails as it would at the limit of the address space; it is a program of its own so
// that no other test meets that.

#include "tests/startup/startup_fixture.h"

#include "browser/device_page.h"
#include "platform/service_manager_testing.h"
#include "platform/win32_errors.h"
#include "res/string_table.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// While above zero, counts down the device pages made; the one that reaches zero fails.
std::atomic<int> g_pagesUntilFailure{0};
// While set, a request for the room the sheet asks for before it opens (64 MB) fails.
std::atomic<bool> g_noRoomForTheSheet{false};

} // namespace

void* operator new(std::size_t size)
{
    if (size == sizeof(PCIData) && g_pagesUntilFailure > 0 && --g_pagesUntilFailure == 0)
        throw std::bad_alloc();
    if (size == (std::size_t{64} << 20) && g_noRoomForTheSheet)
        throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return ::operator new(size, std::nothrow);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

using namespace startuptest;

namespace {

class OutOfMemory : public StartupRunTest {};

TEST_F(OutOfMemory, WhileTheDevicePagesAreMadeIsReportedAndTheRunEndsCleanly)
{
    testsupport::ScopedEnv dump("CFGSNAP_DUMP", dataFile("machine_kvm_xxx.txt"));
    rememberDriverPath(driverImage("CFGSNAP.sys"));
    const RunResult result = run([](int ticked) {
        // The fourth of six functions finds no memory for its page.
        if (ticked == 1036)
            g_pagesUntilFailure = 4;
    });
    g_pagesUntilFailure = 0;

    EXPECT_EQ(result.errorBox,
              std::string(res::FindString(115).value()) + "\r\n" + systemText(win32::ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_FALSE(result.sheetShown);
    EXPECT_EQ(result.ticks, kAllSteps);
    EXPECT_TRUE(result.servicesAfter.empty());
    EXPECT_EQ(win32::testing::OpenFileHandleCount(), 0u) << "the device is closed";
}

// Without room to paint it, the sheet would open black: it is not opened, and the user told.
TEST_F(OutOfMemory, WithoutRoomForTheSheetItIsNotOpenedAndTheUserTold)
{
    testsupport::ScopedEnv dump("CFGSNAP_DUMP", dataFile("machine_kvm_xxx.txt"));
    rememberDriverPath(driverImage("CFGSNAP.sys"));
    g_noRoomForTheSheet = true;
    const RunResult result = run();
    g_noRoomForTheSheet = false;

    EXPECT_EQ(result.errorBox, "The PCI devices could not be shown\r\n" + systemText(win32::ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_FALSE(result.sheetShown);
    EXPECT_EQ(result.ticks, kAllSteps);
    EXPECT_TRUE(result.servicesAfter.empty());
}

} // namespace
