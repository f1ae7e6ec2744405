// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// How the index page's tree is built and used, worked out without windows: vendor nodes merged
// by short name with their identifier and full-name lines, device nodes with their label and
// detail lines, and which page Goto opens for a selected node. The tree is an interface, so the
// same rules run on the page's tree view and on a plain tree in memory.

#include "cfgsnap/cfgsnap_ioctl.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace browser {

class IndexTreeModel {
public:
    // An item of the tree; nullptr is none (as a parent: the top level).
    using Item = const void*;

    virtual ~IndexTreeModel() = default;
    [[nodiscard]] virtual Item firstChild(Item parent) const = 0;
    [[nodiscard]] virtual Item nextSibling(Item item) const = 0;
    // nullptr for a top-level item.
    [[nodiscard]] virtual Item parent(Item item) const = 0;
    [[nodiscard]] virtual std::string text(Item item) const = 0;
    [[nodiscard]] virtual std::uint32_t data(Item item) const = 0;
    // Appends an item with data 0 as the last child of `parent`; nullptr when it cannot.
    virtual Item append(std::string_view text, Item parent) = 0;
    virtual void setData(Item item, std::uint32_t data) = 0;
};

// The names a function is filed under: the vendor table's short and full name, or "Unknown"
// and an empty full name for a vendor the table does not list.
struct VendorNames {
    std::string shortName;
    std::string fullName;
};
[[nodiscard]] VendorNames VendorNodeNames(std::uint16_t vendorId);

// "0x%04x" of the vendor identifier: the vendor node's first line.
[[nodiscard]] std::string VendorIdText(std::uint16_t vendorId);

// A device node's text and its detail lines, in order.
struct DeviceNodeTexts {
    std::string label;
    std::vector<std::string> details;
};
// The label is the device table's description, else its chip name, else the device identifier
// in four hexadecimal digits, which is also the label of a pair the table does not list. The
// lines: bus, device and function; the device identifier; the chip name, only when it is not
// empty and is not the label already.
[[nodiscard]] DeviceNodeTexts DeviceTexts(const cfgsnap::ScanRecord& record);
// How many detail lines DeviceTexts gives, without making them.
[[nodiscard]] std::size_t DeviceDetailCount(const cfgsnap::ScanRecord& record);

// The top-level node whose text is `shortName`, or a new one at the end with the identifier
// and full-name lines under it. nullptr when the tree refuses the node.
IndexTreeModel::Item FindOrAddVendor(IndexTreeModel& tree, const std::string& shortName, const std::string& fullName,
                                     std::uint16_t vendorId);

// Appends the device node for `record` to `vendor`, with `pageIndex` as its data and its detail
// lines under it. nullptr when the tree refuses the node.
IndexTreeModel::Item AddDevice(IndexTreeModel& tree, IndexTreeModel::Item vendor, const cfgsnap::ScanRecord& record,
                               std::uint32_t pageIndex);

// The page Goto opens for `selected`: the data of the first node from it upwards whose data is
// not 0. Nothing when no node is selected, or for a vendor node and its two lines.
[[nodiscard]] std::optional<std::uint32_t> GotoTarget(const IndexTreeModel& tree, IndexTreeModel::Item selected);

} // namespace browser
