// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the index page's nodes mean, with today's names from the system's PCI ID list beside
// the built-in ones, and the label of a device the built-in table does not list: its "%04x"
// identifier followed by today's name.

#include "cfgsnap/cfgsnap_ioctl.h"

#include <optional>
#include <string>
#include <vector>

namespace browser {

class SystemIdIndex;
class SystemIdNames;

// The label for a function whose pair the built-in table does not list, when the list names
// the device; nothing when the built-in label stays.
[[nodiscard]] std::optional<std::string> TodaysDeviceLabel(const cfgsnap::ScanRecord& record,
                                                           const SystemIdNames* names);
// The same from the program's own index of the list (system_id_names_index.h).
[[nodiscard]] std::optional<std::string> TodaysDeviceLabelOf(const cfgsnap::ScanRecord& record,
                                                             const SystemIdIndex* names);

// A vendor node and its two lines. `records` are the functions filed under the node, in page
// order; the node's identifier line shows the first one's vendor.
struct VendorNodeExplanations {
    std::string node;
    std::string identifier;
    std::string fullName;
};
[[nodiscard]] VendorNodeExplanations ExplainVendorNode(const std::vector<const cfgsnap::ScanRecord*>& records,
                                                       const SystemIdNames* names);

// A device node and its detail lines, in the order of the lines (bus, device identifier, chip).
struct DeviceNodeExplanations {
    std::string node;
    std::vector<std::string> details;
};
[[nodiscard]] DeviceNodeExplanations ExplainDeviceNode(const cfgsnap::ScanRecord& record, const SystemIdNames* names);

} // namespace browser
