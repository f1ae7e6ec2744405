// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The requests of the test driver test_echo.sys and its device "\\.\TESTECHO", which the
// platform tests use to watch how requests reach a driver and what comes back.

#include <cstdint>

namespace testdrivers {

inline constexpr const char* kEchoDevicePath = "\\\\.\\TESTECHO";

// Copies min(input, output) bytes of the input to the output and reports that many.
inline constexpr std::uint32_t IOCTL_ECHO_COPY = 0x80002000;
// Fills the whole output with 0xee and reports 1000 bytes more than the output holds.
inline constexpr std::uint32_t IOCTL_ECHO_OVERREPORT = 0x80002004;
// Fails with the code given in the first four bytes of the input.
inline constexpr std::uint32_t IOCTL_ECHO_FAIL = 0x80002008;
// Fills the whole output with the byte pattern EchoFillByte(offset) and reports all of it.
inline constexpr std::uint32_t IOCTL_ECHO_FILL = 0x80002010;
// Answers EchoCounters: what the driver saw since its entry point last ran.
inline constexpr std::uint32_t IOCTL_ECHO_COUNTERS = 0x8000200c;

inline std::uint8_t EchoFillByte(std::uint32_t offset)
{
    return static_cast<std::uint8_t>(offset * 7 + (offset >> 12));
}

struct EchoCounters {
    std::uint32_t opens;
    std::uint32_t closes;
    std::uint32_t requests; // including this one
};

} // namespace testdrivers
