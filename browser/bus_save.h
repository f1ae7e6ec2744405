// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// "Save As..." of the sheet: the bus it shows, written as a saved bus in the layout of
// `lspci -D -xxxx` (what `slotweave --save` writes), to a file the user picks. The bytes are
// asked of the driver and the file written on a thread of its own, so the window never waits
// on them; the file takes the place of what that name held only once it is whole, and a failure
// is told in a message box that names the file and the reason.

#include "cfgsnap/cfgsnap_ioctl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class PropertySheet;
}

namespace browser {

struct SavedRecord {
    cfgsnap::ScanRecord record;
    std::uint32_t recordBytes; // how much of the record the driver's scan read
};

// The file dialog's filter and the message box's object name, for the tests.
inline constexpr const char* kSaveFilter = "Saved buses (*.txt)|*.txt||";
inline constexpr const char* kSaveFailedBoxName = "saveFailedBox";

// Asks the driver for each function's whole space (the record where it cannot answer) and
// writes them all to `path` through a temporary file beside it. The reason, naming the file,
// when it failed.
[[nodiscard]] std::optional<std::string> WriteSavedBus(const std::string& path,
                                                       const std::vector<SavedRecord>& records);

// The sheet's pages' records, the file dialog, the writing thread and the message box.
void SaveBusAs(ui::PropertySheet& sheet);

} // namespace browser
