// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The functions of a saved bus as the comparison takes them: each with its address and every
// byte the file gave of it, its extended space included.

#include "cfgsnap/dump_file.h"
#include "compare/bus_compare.h"

#include <vector>

namespace compare {

[[nodiscard]] std::vector<BusFunction> FunctionsOf(const cfgsnap::DumpFile& dump);

} // namespace compare
