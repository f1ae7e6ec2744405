// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// `slotweave --report`: the live bus through the driver's life cycle as the startup dialog runs
// it (install, start, open, scan, close, stop, remove), without a window. Each function's whole
// configuration space is asked of the driver as the scan reaches it, decoded and written at
// once, so that a large bus is never held in memory. A step that fails is reported on standard
// error in the words the startup dialog uses, and the run goes on to the clean-up that matches
// what was set up. A saved bus named on the command line needs no driver and no rights: it is
// read by the driver's own strict reader, in this process.

#include "compare/bus_compare.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct ReportRequest {
    bool json = false;
    // The bus as a saved bus (`--save`) instead of decoded.
    bool save = false;
    std::optional<std::string> output; // `standardOutput` when empty
    // The live bus (or CFGSNAP_DUMP's, through the driver) when empty; "-" for standard input.
    std::optional<std::string> savedBus;
    std::FILE* standardOutput = stdout;
};

inline constexpr int kReportSucceeded = 0;
inline constexpr int kReportFailed = 1;

// The exit status: kReportSucceeded, or kReportFailed after the reason went to `errors`.
[[nodiscard]] int RunReport(const ReportRequest& request, std::FILE* errors);

// The whole bus held in memory, for a comparison: the saved bus named ("-" for standard input)
// or, without one, the live bus through the driver's life cycle. False after the reason went
// to `errors`.
[[nodiscard]] bool ReadWholeBus(const std::optional<std::string>& savedBus, std::vector<compare::BusFunction>& bus,
                                std::FILE* errors);

} // namespace app
