// SPDX-License-Identifier: GPL-2.0-or-later
#include "res/string_table.h"

#include <map>

namespace res {
namespace {

struct StringEntry {
    unsigned id;
    std::string_view text;
};

constexpr StringEntry kStrings[] = {
    {101, "&About Slotweave..."},
    {102, "Slotweave"},
    {103, "&Close"},
    {104, "Error opening Service Control Manager"},
    {105, "Error installing PCI enumerator"},
    {106, "Error starting PCI enumerator"},
    {107, "Error opening PCI enumerator"},
    {108, "Error stopping PCI enumerator"},
    {109, "Error removing PCI enumerator"},
    {110, "Error %d (0x%08x)"},
    {111, "CfgSnap Driver"},
    {112, "Software\\Orvane\\Slotweave"},
    {113, "Driver Files (*.sys)|*.sys|All Files (*.*)|*.*||"},
    {114, "Load CFGSNAP driver"},
    {115, "No PCI devices found, or no PCI bus in machine"},
    {116, "&Index"},
    {117, "Unknown"},
    {118, "Bus:Device:Function %d:%d:%d"},
    {119, "Device ID 0x%04x"},
    {120, "Chip: %s"},
    {121, "Processing complete, you can now exit"},
    {122, "E&xit"},
    {123, "Drive is removable"},
    {124, "Network drive"},
    {125, "Drive is CD-ROM"},
    {126, "Drive is not valid to hold a device driver"},
    {127, "File is not an executable file"},
    {128, "No file of this name"},
    {200, "Hex Bytes"},
    {201, "Hex Words"},
    {202, "Hex DWords"},
    {203, "Decimal Bytes"},
    {204, "Decimal Words"},
    {205, "Decimal DWords"},
    {206, "ANSI Characters"},
    {207, "Unicode Characters"},
    {208, "Path is unrecognizable, claims to have no root directory"},
    // Settings that could not be kept or read: the user is told, never left to find out.
    {340, "The driver path could not be stored"},
    {341, "The stored driver path was unreadable: default used"},
    {342, "The settings file was damaged, so a new one was made"},
    {343, "The PCI devices could not be shown"},
    // What the driver could not read, and why.
    {350, "not read"},
    // In lines that fit the error box, which does not wrap.
    {351, "Only the headers of %u of %u functions were read:\r\n"
          "their device-specific lines read \"not read\".\r\n"
          "Reading them needs administrator rights (run as\r\n"
          "root, or allow it through polkit); a bus saved by\r\n"
          "lspci -x holds none."},
    {352, "Error scanning PCI bus"},
    {353, "The driver did not end its list of PCI functions:\r\n"
          "the scan was stopped after %u, more than a whole\r\n"
          "PCI domain holds."},
    // Below the note above: why no administrator rights were asked for, or what refused them.
    {354, "Full access needs the installed driver:\r\n%s"},
    {355, "The elevation command said: %s"},
    {358, "The saved bus holds %u PCI functions, more than\r\n"
          "one run shows: the first %u are shown."},
    // A driver path whose check never answered at start.
    {360, "The file system did not answer in 10 s"},
    // The browser's copy commands.
    {380, "&Copy"},
    {381, "Copy &all lines"},
    {382, "Copy &page"},
};

std::map<unsigned, std::optional<std::string>>& overrides()
{
    static std::map<unsigned, std::optional<std::string>> table;
    return table;
}

} // namespace

std::optional<std::string_view> FindString(unsigned id)
{
    if (auto it = overrides().find(id); it != overrides().end()) {
        if (!it->second)
            return std::nullopt;
        return std::string_view(*it->second);
    }
    for (const auto& entry : kStrings) {
        if (entry.id == id)
            return entry.text;
    }
    return std::nullopt;
}

ScopedStringOverride::ScopedStringOverride(unsigned id, std::optional<std::string> text) : m_id(id)
{
    overrides()[id] = std::move(text);
}

ScopedStringOverride::~ScopedStringOverride()
{
    overrides().erase(m_id);
}

} // namespace res
