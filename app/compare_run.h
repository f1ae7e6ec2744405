// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// `slotweave --compare A B [--json]`: two buses, each a saved bus, "-" for standard input or
// "live" for this machine's, compared register by register, every difference on standard
// output. The exit statuses are those of diff: equal, different, or trouble.

#include <cstdio>
#include <string>

namespace app {

struct CompareRequest {
    std::string a;
    std::string b;
    bool json = false;
    std::FILE* standardOutput = stdout;
};

// The name that stands for this machine's bus instead of a saved one.
inline constexpr const char* kLiveBusName = "live";

inline constexpr int kCompareEqual = 0;
inline constexpr int kCompareDiffer = 1;
inline constexpr int kCompareFailed = 2;

[[nodiscard]] int RunCompare(const CompareRequest& request, std::FILE* errors);

} // namespace app
