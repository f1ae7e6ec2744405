// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/compare_run.h"

#include "app/report_run.h"
#include "compare/render_compare.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace app {
namespace {

std::optional<std::string> SavedBusOf(const std::string& name)
{
    if (name == kLiveBusName)
        return std::nullopt;
    return name;
}

} // namespace

int RunCompare(const CompareRequest& request, std::FILE* errors)
{
    if (request.a == "-" && request.b == "-") {
        std::fprintf(errors, "slotweave: standard input can give only one of the two buses\n");
        return kCompareFailed;
    }
    std::vector<compare::BusFunction> a;
    std::vector<compare::BusFunction> b;
    if (!ReadWholeBus(SavedBusOf(request.a), a, errors) || !ReadWholeBus(SavedBusOf(request.b), b, errors))
        return kCompareFailed;
    const compare::Comparison comparison = compare::CompareBuses(a, b);
    std::string out;
    if (request.json)
        compare::AppendComparisonJson(out, comparison, a, b);
    else
        compare::AppendComparisonText(out, comparison, a, b);
    if (std::fwrite(out.data(), 1, out.size(), request.standardOutput) != out.size() ||
        std::fflush(request.standardOutput) != 0) {
        std::fprintf(errors, "slotweave: standard output: %s (write)\n", std::strerror(errno));
        return kCompareFailed;
    }
    return comparison.equal() ? kCompareEqual : kCompareDiffer;
}

} // namespace app
