// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The CFGSNAP driver's public interface: its device, its two requests and the record that
// each successful request writes. Shared by the driver and by the programs that talk to it.

#include <cstddef>
#include <cstdint>

namespace cfgsnap {

// "\\.\CFGSNAP": the device that the loaded driver registers under the service's name.
inline constexpr const char* kDevicePath = "\\\\.\\CFGSNAP";
inline constexpr const char* kDeviceName = "CFGSNAP";

// Device type 0xA410, function 0xB11 / 0xB12, buffered, read and write access.
inline constexpr std::uint32_t IOCTL_SCAN_FIRST = 0xA410EC44;
inline constexpr std::uint32_t IOCTL_SCAN_NEXT = 0xA410EC48;
// Function 0xB20, same layout: why the last first request failed, as text (no terminating NUL,
// cut to the buffer). FALSE with ERROR_NO_MORE_ITEMS when that request did not fail or the
// driver has nothing to say about it. The Win32 code alone cannot tell which line of a saved
// bus is wrong.
inline constexpr std::uint32_t IOCTL_SCAN_FAILURE_TEXT = 0xA410EC80;
// Function 0xB21, same layout: how many PCI functions the last first request read, as one
// 32-bit count. A caller that stops taking records before the end (no run shows more than one
// whole PCI domain) can say how many there were. FALSE with ERROR_NO_MORE_ITEMS when no first
// request has read the bus since the device was opened.
inline constexpr std::uint32_t IOCTL_SCAN_FUNCTION_COUNT = 0xA410EC84;
// Function 0xB22, same layout: one function's whole configuration space, as far as it can be
// read. Input: a ConfigSpaceRequest naming the function as its record does. Output: at least
// kExtendedConfigSpaceSize bytes, registers 0x000 upwards; the byte count returned is how many
// were read (64 without rights, 256 for a function that is not PCI Express, 4096 as a rule for
// one that is). FALSE with ERROR_FILE_NOT_FOUND for a function that is not on the bus. Asked one
// function at a time, by a view or a report that needs the bytes, so that a scan never pays for
// them. Needs no scan before it: the device may have been closed and opened again in between.
inline constexpr std::uint32_t IOCTL_READ_CONFIG_SPACE = 0xA410EC88;
// Function 0xB23, same layout: what the system knows of one function beyond its configuration
// space (its driver, modules, IOMMU group, NUMA node, slot, region sizes, link state ...), as the
// text that cfgsnap/function_facts.h lays out. Input: a ConfigSpaceRequest. Output: at least
// kFunctionFactsSize bytes; the byte count returned is the text's length. The live bus answers
// from sysfs, which needs no rights; a saved bus with what its file holds, and never with this
// machine's facts. FALSE with ERROR_FILE_NOT_FOUND for a function that is not on the bus.
inline constexpr std::uint32_t IOCTL_READ_FUNCTION_FACTS = 0xA410EC8C;

inline constexpr std::size_t kConfigSpaceSize = 256;
// PCI Express gives each function 4096 bytes of configuration space.
inline constexpr std::size_t kExtendedConfigSpaceSize = 4096;
// Offsets 0x40-0xFF of configuration space: what the caller clears before every request.
inline constexpr std::size_t kDeviceSpecificOffset = 0x40;

// One PCI function, little-endian, no padding. The bus number comes last.
struct ScanRecord {
    std::uint32_t slotNumber;                   // bits 0-4 device, bits 5-7 function, rest reserved
    std::uint8_t configSpace[kConfigSpaceSize]; // registers 0x00-0xFF
    std::uint32_t busNumber;                    // domain * 256 + bus outside domain 0
};

static_assert(sizeof(ScanRecord) == 264, "the record layout is fixed at 264 bytes");
static_assert(offsetof(ScanRecord, configSpace) == 4);
static_assert(offsetof(ScanRecord, busNumber) == 260);

// The input of IOCTL_READ_CONFIG_SPACE: the two numbers that give a record its address.
struct ConfigSpaceRequest {
    std::uint32_t slotNumber;
    std::uint32_t busNumber;
};

static_assert(sizeof(ConfigSpaceRequest) == 8);

// Record offsets 68 to 259: the device-specific bytes inside the record.
inline constexpr std::size_t kRecordDeviceSpecificBegin = offsetof(ScanRecord, configSpace) + kDeviceSpecificOffset;
inline constexpr std::size_t kRecordDeviceSpecificEnd = offsetof(ScanRecord, busNumber);

inline constexpr unsigned DeviceNumber(std::uint32_t slotNumber)
{
    return slotNumber & 0x1F;
}

inline constexpr unsigned FunctionNumber(std::uint32_t slotNumber)
{
    return (slotNumber >> 5) & 0x07;
}

inline constexpr std::uint32_t MakeSlotNumber(unsigned device, unsigned function)
{
    return (device & 0x1F) | ((function & 0x07) << 5);
}

} // namespace cfgsnap
