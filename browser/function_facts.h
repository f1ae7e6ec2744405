// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The facts the Find field matches a function on, from its record: its address, identifiers,
// class code and names (the built-in tables' and, when the system's PCI ID list is there,
// today's).

#include "browser/function_query.h"
#include "cfgsnap/cfgsnap_ioctl.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace browser {

class SystemIdIndex;
class SystemIdNames;

// The names of the functions of one vendor and device identifier, worked out once for all of
// them: a bus of thousands of functions has only a few pairs.
using NamesById = std::unordered_map<std::uint32_t, std::string>;

// `names`: the system's list, or nullptr when there is none; `index`, when given, the program's
// own index of the same list, which answers instead without a trip through libpci.
[[nodiscard]] FunctionFacts FactsOf(const cfgsnap::ScanRecord& record, const SystemIdNames* names, NamesById& known,
                                    const SystemIdIndex* index = nullptr);

} // namespace browser
