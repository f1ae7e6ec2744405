// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Today's names for PCI identifiers, from the system's PCI ID list (Debian's pci.ids package),
// read through libpci's name lookup. They only explain: the built-in tables stay what the pages
// label with. Nothing here asks the network, udev's database or a cache in the user's home, so
// a name depends on the list file alone.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct pci_access;

namespace browser {

class SystemIdNames {
public:
    // The list in `path`, or libpci's own default list when `path` is empty. nullptr when the
    // file cannot be read or is not a well-formed list.
    [[nodiscard]] static std::unique_ptr<SystemIdNames> Open(const std::string& path = {});
    ~SystemIdNames();
    SystemIdNames(const SystemIdNames&) = delete;
    SystemIdNames& operator=(const SystemIdNames&) = delete;

    // Each is nothing when the list has no name for the identifiers.
    [[nodiscard]] std::optional<std::string> vendor(std::uint16_t vendorId) const;
    [[nodiscard]] std::optional<std::string> device(std::uint16_t vendorId, std::uint16_t deviceId) const;
    // The subsystem's own name under its device, or the list's generic name for the pair.
    [[nodiscard]] std::optional<std::string> subsystem(std::uint16_t vendorId, std::uint16_t deviceId,
                                                       std::uint16_t subsystemVendorId,
                                                       std::uint16_t subsystemId) const;
    [[nodiscard]] std::optional<std::string> baseClass(std::uint8_t baseClass) const;
    [[nodiscard]] std::optional<std::string> subClass(std::uint8_t baseClass, std::uint8_t subClass) const;
    [[nodiscard]] std::optional<std::string> programmingInterface(std::uint8_t baseClass, std::uint8_t subClass,
                                                                  std::uint8_t interface) const;

private:
    struct AccessDeleter {
        void operator()(pci_access* access) const;
    };
    explicit SystemIdNames(std::unique_ptr<pci_access, AccessDeleter> access);

    std::unique_ptr<pci_access, AccessDeleter> m_access;
};

// The list the program's explanations use, opened at its first use and kept for the process;
// nullptr when there is none. Not for use from more than one thread.
[[nodiscard]] const SystemIdNames* SharedSystemIdNames();

// Makes the shared list the one in `path` ("" for none at all) from now on; until this is
// called it is libpci's default list. Tests use it so that no result depends on the system.
void UseSystemIdList(const std::string& path);

// The file the shared list is read from, libpci's default unless UseSystemIdList chose another;
// nothing when there is to be no list at all.
[[nodiscard]] std::optional<std::string> SystemIdListPath();
// Goes up each time UseSystemIdList chooses a list, so that what was made of the old one can
// tell it is out of date.
[[nodiscard]] std::uint64_t SystemIdListChoice();

} // namespace browser
