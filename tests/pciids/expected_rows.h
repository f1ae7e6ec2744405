// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Rows whose place and texts the tables must keep: the keys that occur in more than one row,
// with every row they occupy. Shared by the table tests and the lookup tests (lookups return the
// first of them).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pciids_test {

struct VendorRow {
    std::size_t position;
    std::string_view shortName;
    std::string_view fullName;
};

struct RepeatedVendor {
    std::uint16_t vendorId;
    std::vector<VendorRow> rows; // in table order; the first is the one lookups return
};

inline const std::vector<RepeatedVendor>& repeatedVendors()
{
    static const std::vector<RepeatedVendor> rows = {
        {0x1048, {{67, "ELSA", "ELSA AG"}, {68, "ELSA", "ELSA GmbH"}}},
        {0x11AF, {{421, "Pro-Log", "Pro-Log Corporation"}, {502, "Avid", "Avid Technology Inc."}}},
        {0x12CA,
         {{698, "I C Engines", "Integrated Computing Engines"}, {699, "ICE", "Integrated Computing Engines, Inc."}}},
        {0x8008, {{766, "", "QUANCOM Informationssysteme GmbH"}, {767, "Quancom", "Quancom Electronic GmbH"}}},
    };
    return rows;
}

struct DeviceRow {
    std::size_t position;
    std::string_view chipName;
    std::string_view description;
};

struct RepeatedDevice {
    std::uint16_t vendorId;
    std::uint16_t deviceId;
    std::vector<DeviceRow> rows; // in table order; the first is the one lookups return
};

inline const std::vector<RepeatedDevice>& repeatedDevices()
{
    static const std::vector<RepeatedDevice> rows = {
        {0x1000, 0x000C, {{22, "SYM53C895", "Ultra2 SCSI"}, {23, "53C895", ""}}},
        {0x1023, 0x9440, {{110, "tgui9440-3", ""}, {111, "9440", ""}}},
        {0x1023, 0x9660, {{113, "9385", "Cyber 9385 Portable PC Video Controller"}, {114, "9660", ""}}},
        {0x1023, 0x9750, {{116, "", ""}, {117, "9750", "AGP-Chipset"}}},
        {0x1025, 0x5215, {{129, "", ""}, {130, "?", "EIDE Ctrlr"}}},
        {0x1039, 0x0008, {{161, "85C503/5513", "ISA Bridge"}, {162, "85C503/5513/SiS5595", ""}}},
        {0x103C, 0x2925, {{182, "E2925A", "PCI Bus Exerciser"}, {183, "", "32 bit PCI Bus Exerciser and Analyzer"}}},
        {0x1042, 0x1000, {{185, "FDC 37C665", "EIDE"}, {186, "RZ1000", "IDE Ctrlr"}}},
        {0x1050, 0x0940, {{209, "", ""}, {210, "w89c940f", "winbond pci ethernet"}}},
        {0x1060, 0x0881, {{226, "UM8881", ""}, {227, "UM8881", "HB4 486 PCI Chipset"}}},
        {0x1069, 0x0001, {{244, "DAC960P", "Wide SCSI w/RAID"}, {245, "DAC960P", "DAC960P 3 ch SCSI RAID Controller"}}},
        {0x10F0, 0xA800, {{352, "VCL-P", "Graphics board"}, {353, "VCL-P", "VCL-P graphics board"}}},
        {0x1139, 0x0001, {{414, "", "VGA"}, {415, "", "VGA compatible 3D graphics"}}},
        {0x1191, 0x0004, {{465, "", ""}, {466, "AEC3240s", ""}, {467, "ATP8400", "ASIC cache accelerator "}}},
        {0x1191, 0x8002, {{469, "", "SCSI-2 Cntrlr"}, {470, "0x1191", "artop ATP-850S"}}},
        {0x1C1C, 0x0001, {{503, "82C101", "IDE Ctrlr"}, {504, "FR710", "EIDE Ctrlr"}}},
        {0x5333, 0x8880, {{518, "", "Vision 868 GUI Accelerator"}, {519, "86C868", "GUI Accelerator v0"}}},
        {0x5333, 0x8881, {{520, "86C868", "GUI Accelerator v1"}, {521, "", "Vision 868 GUI Accelerator"}}},
        {0x5333, 0x8882, {{522, "", "Vision 868 GUI Accelerator"}, {523, "86C868", "GUI Accelerator v2"}}},
        {0x5333, 0x8883, {{524, "86C868", "GUI Accelerator v3"}, {525, "", "Vision 868 GUI Accelerator"}}},
        {0x8086,
         0x1229,
         {{560, "82557", "Fast Ethernet LAN Controller"}, {561, "82557", "Fast Ethernet PCI Bus controller"}}},
        {0x8086,
         0x1234,
         {{565, "82371MX", "Mobile PCI I/O IDE Xcelerator (MPIIX)"},
          {566, "", "Bridge: Intel Unknown device (rev 3)"}}},
        {0x9004, 0x7895, {{636, "AIC-7895", "Ultra-Wide SCSI Ctrlr"}, {637, "AHA-2940U/UW AHA-39", "SCSI controller"}}},
    };
    return rows;
}

} // namespace pciids_test
