// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A comparison as text, a line per difference ("00:03.0 Command BusMaster+ -> BusMaster-"), and
// as JSON with the same lines and every part of each change by itself (the format that
// docs/report-format.md describes).

#include "compare/bus_compare.h"

#include <string>
#include <vector>

namespace compare {

inline constexpr int kCompareFormatVersion = 1;
inline constexpr const char* kCompareFormatName = "slotweave-compare";

// "Express LnkSta Width x16 -> x8": the change without the function's address.
[[nodiscard]] std::string ChangeText(const Change& change);

void AppendComparisonText(std::string& out, const Comparison& comparison, const std::vector<BusFunction>& a,
                          const std::vector<BusFunction>& b);
void AppendComparisonJson(std::string& out, const Comparison& comparison, const std::vector<BusFunction>& a,
                          const std::vector<BusFunction>& b);

} // namespace compare
