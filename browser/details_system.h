// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The Details view's "System" node: what the system (or the saved bus) knows of the function
// beyond its configuration space, one line per fact with where it came from, and "not known"
// for what the source does not hold.

#include "browser/details_content.h"
#include "cfgsnap/function_facts.h"

namespace browser {

inline constexpr const char* kSystemNodeText = "System";

// `facts` null: the driver could not say, and every fact is not known.
[[nodiscard]] DetailsNode SystemNode(const cfgsnap::FunctionFacts* facts);

} // namespace browser
