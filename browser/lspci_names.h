// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A function's names as lspci prints them on its address line ("Host bridge: Orvane Widget
// 3000 (rev 02)"), from the system's PCI ID database through libpci, so that a saved bus reads
// as one lspci wrote. Numbers stand in where the database has no name or cannot be read.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct pci_access;

namespace browser {

class LspciNames {
public:
    LspciNames();
    ~LspciNames();
    LspciNames(const LspciNames&) = delete;
    LspciNames& operator=(const LspciNames&) = delete;

    // `config` holds at least the header's first 12 bytes.
    [[nodiscard]] std::string addressLineNames(std::span<const std::uint8_t> config);

private:
    struct Release {
        void operator()(pci_access* access) const;
    };
    std::unique_ptr<pci_access, Release> m_access;
};

} // namespace browser
