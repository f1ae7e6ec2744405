// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The bytes a Details view shows: the function's whole configuration space asked of the driver
// when the view opens (the scan never reads past 0xFF), through an open of the driver's device
// of its own, since the run closed its own handle after the scan. A driver that cannot answer
// (it was stopped, or it knows no such request) leaves the record's bytes, as far as the scan
// read them.

#include "cfgsnap/cfgsnap_ioctl.h"

#include "cfgsnap/function_facts.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace browser {

[[nodiscard]] std::vector<std::uint8_t> FetchConfigSpace(const cfgsnap::ScanRecord& record, std::uint32_t recordBytes);

// What the system (or the saved bus) knows of the function besides, asked of the driver the same
// way; nothing when the driver cannot say (stopped, or it knows no such request).
[[nodiscard]] std::optional<cfgsnap::FunctionFacts> FetchFunctionFacts(const cfgsnap::ScanRecord& record);

// The same for many functions through one open of the driver's device, closed with the reader.
class FunctionFactsReader {
public:
    FunctionFactsReader();
    ~FunctionFactsReader();
    FunctionFactsReader(const FunctionFactsReader&) = delete;
    FunctionFactsReader& operator=(const FunctionFactsReader&) = delete;
    // False when the driver's device cannot be opened (it is not running).
    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] std::optional<cfgsnap::FunctionFacts> fetch(const cfgsnap::ScanRecord& record) const;

private:
    std::unique_ptr<class DriverDevice> m_device;
};

// The bytes of the record that the scan read, by the count of its request.
[[nodiscard]] std::vector<std::uint8_t> RecordBytes(const cfgsnap::ScanRecord& record, std::uint32_t recordBytes);

} // namespace browser
