// SPDX-License-Identifier: GPL-2.0-or-later
// Registers the device "TESTECHO" (see echo_ioctl.h). It has no unload routine, so it stops
// whenever its device is closed.

#include "platform/kernel_driver_abi.h"
#include "platform/win32_errors.h"
#include "tests/drivers/echo_ioctl.h"

#include <algorithm>
#include <cstring>

namespace {

testdrivers::EchoCounters g_counters{};

SlotweaveStatus Control(void*, std::uint32_t code, const void* input, std::uint32_t inputSize, void* output,
                        std::uint32_t outputSize, std::uint32_t* bytesReturned)
{
    ++g_counters.requests;
    switch (code) {
    case testdrivers::IOCTL_ECHO_COPY: {
        const std::uint32_t size = std::min(inputSize, outputSize);
        if (size != 0)
            std::memcpy(output, input, size);
        *bytesReturned = size;
        return 0;
    }
    case testdrivers::IOCTL_ECHO_OVERREPORT:
        if (outputSize != 0)
            std::memset(output, 0xee, outputSize);
        *bytesReturned = outputSize + 1000;
        return 0;
    case testdrivers::IOCTL_ECHO_FILL: {
        auto* bytes = static_cast<std::uint8_t*>(output);
        for (std::uint32_t i = 0; i < outputSize; ++i)
            bytes[i] = testdrivers::EchoFillByte(i);
        *bytesReturned = outputSize;
        return 0;
    }
    case testdrivers::IOCTL_ECHO_FAIL: {
        std::uint32_t failure = win32::ERROR_INVALID_PARAMETER;
        if (inputSize >= sizeof failure)
            std::memcpy(&failure, input, sizeof failure);
        return failure;
    }
    case testdrivers::IOCTL_ECHO_COUNTERS:
        if (outputSize < sizeof g_counters)
            return win32::ERROR_INSUFFICIENT_BUFFER;
        std::memcpy(output, &g_counters, sizeof g_counters);
        *bytesReturned = sizeof g_counters;
        return 0;
    default:
        return win32::ERROR_INVALID_FUNCTION;
    }
}

} // namespace

extern "C" SLOTWEAVE_DRIVER_EXPORT SlotweaveStatus SlotweaveDriverEntry(SlotweaveDriver* driver)
{
    if (driver->abiVersion != SLOTWEAVE_DRIVER_ABI_VERSION)
        return win32::ERROR_NOT_SUPPORTED;
    g_counters = {};
    std::strcpy(driver->deviceName, "TESTECHO");
    driver->open = [](void*) { ++g_counters.opens; };
    driver->close = [](void*) { ++g_counters.closes; };
    driver->deviceControl = Control;
    return 0;
}
