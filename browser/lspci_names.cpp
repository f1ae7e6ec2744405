// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/lspci_names.h"

#include "decode/format_text.h"
#include "decode/pci_registers.h"

extern "C" {
#include <pci/pci.h>
}

#include <array>
#include <cstdio>
#include <cstdlib>

namespace browser {
namespace {

// The longest names of the database are a few hundred characters.
constexpr std::size_t kNameSize = 1024;
// The list file alone, never udev's database (built from the same list, and whose lookup
// libpci does not release).
constexpr int kLookupFlags = PCI_LOOKUP_NO_HWDB;

// Only pci_init() gives an access its handlers, and the names need no access method (that
// would fail on a machine without a PCI bus). A database that cannot be read only costs the
// names, which the lookups then give as numbers, so warnings are kept quiet. libpci calls its
// error handler only when it runs out of memory, and never expects it to return.
void QuietMessage(char*, ...) {}
[[noreturn]] void OutOfMemory(char* message, ...)
{
    std::fprintf(stderr, "slotweave: libpci: %s\n", message);
    std::_Exit(EXIT_FAILURE);
}

std::uint16_t Word(std::span<const std::uint8_t> config, std::size_t offset)
{
    return static_cast<std::uint16_t>(config[offset] | config[offset + 1] << 8);
}

} // namespace

void LspciNames::Release::operator()(pci_access* access) const
{
    pci_cleanup(access);
}

LspciNames::LspciNames() : m_access(pci_alloc())
{
    if (m_access) {
        m_access->error = OutOfMemory;
        m_access->warning = QuietMessage;
        m_access->debug = QuietMessage;
    }
}

LspciNames::~LspciNames() = default;

std::string LspciNames::addressLineNames(std::span<const std::uint8_t> config)
{
    // The class and sub-class follow the programming interface.
    const std::size_t classOffset = decode::reg::kClassProgIf + 1;
    if (config.size() < classOffset + 2)
        return {};
    const std::uint16_t vendor = Word(config, decode::reg::kVendorId);
    const std::uint16_t device = Word(config, decode::reg::kDeviceId);
    const std::uint16_t classCode = Word(config, classOffset);
    const std::uint8_t revision = config[decode::reg::kRevision];
    if (!m_access)
        return decode::FormatText("Class %04x: Device %04x:%04x", classCode, vendor, device);
    std::array<char, kNameSize> className{};
    std::array<char, kNameSize> deviceName{};
    std::string names = pci_lookup_name(m_access.get(), className.data(), className.size(),
                                        PCI_LOOKUP_CLASS | kLookupFlags, static_cast<int>(classCode));
    names += ": ";
    names += pci_lookup_name(m_access.get(), deviceName.data(), deviceName.size(),
                             PCI_LOOKUP_VENDOR | PCI_LOOKUP_DEVICE | kLookupFlags, static_cast<int>(vendor),
                             static_cast<int>(device));
    if (revision != 0)
        names += decode::FormatText(" (rev %02x)", revision);
    return names;
}

} // namespace browser
