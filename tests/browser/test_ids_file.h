// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A small PCI ID list of the tests' own, in the format of the system's pci.ids, so that no
// result depends on the edition installed. Its names differ from the real list's on purpose.

#include "tests/support/temp_dir.h"

#include <fstream>
#include <string>

namespace browser_test {

inline constexpr const char* kTestIds = "# test list\n"
                                        "1af4  Test Red Hat\n"
                                        "\t1045  Test balloon\n"
                                        "\t1041  Test network device\n"
                                        "\t\t1af4 1100  Test QEMU board\n"
                                        "8086  Test Intel\n"
                                        "\t0d57  Test host bridge\n"
                                        "\t1229  Test 82557\n"
                                        "\t1237  Test Natoma\n"
                                        "C 01  Test mass storage\n"
                                        "\t01  Test IDE interface\n"
                                        "\t\t80  Test ISA mode, bus mastering\n"
                                        "\t80  Test other storage\n"
                                        "C 02  Test network\n"
                                        "\t00  Test Ethernet\n"
                                        "C 06  Test bridge\n"
                                        "\t00  Test host bridge class\n"
                                        "C ff  Test unassigned\n";

// Writes `text` as a list file in `folder` and returns its path.
inline std::string writeIdsFile(const testsupport::TempDir& folder, const std::string& text = kTestIds)
{
    const std::string path = (folder / "pci.ids").string();
    std::ofstream(path) << text;
    return path;
}

} // namespace browser_test
