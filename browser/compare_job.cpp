// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/compare_job.h"

#include "browser/details_source.h"
#include "cfgsnap/dump_file.h"
#include "compare/saved_functions.h"

#include <filesystem>

namespace browser {

ComparisonOutcome CompareWithSavedBus(const std::string& path, const std::vector<ShownRecord>& shown,
                                      const std::atomic<bool>& cancel)
{
    ComparisonOutcome outcome;
    const cfgsnap::DumpFile dump = cfgsnap::ReadDumpFile(path.c_str());
    if (dump.error != 0) {
        outcome.failure = path + ": " + dump.reason;
        return outcome;
    }
    // The bus shown, each function with its whole space as the driver gives it now, and the
    // record's bytes where it cannot.
    std::vector<compare::BusFunction> functions;
    functions.reserve(shown.size());
    for (const ShownRecord& one : shown) {
        if (cancel) {
            outcome.cancelled = true;
            return outcome;
        }
        const cfgsnap::ScanRecord& record = one.record;
        functions.push_back({{record.busNumber / 256, record.busNumber % 256, cfgsnap::DeviceNumber(record.slotNumber),
                              cfgsnap::FunctionNumber(record.slotNumber)},
                             FetchConfigSpace(record, one.recordBytes)});
    }
    outcome.comparison = std::make_unique<BusComparison>(std::filesystem::path(path).filename().string(),
                                                         compare::FunctionsOf(dump), std::move(functions));
    return outcome;
}

ComparisonJob::ComparisonJob(std::string path, std::vector<ShownRecord> shown, std::function<void()> finished)
{
    m_thread = std::thread([this, path = std::move(path), shown = std::move(shown), finished = std::move(finished)] {
        m_outcome = CompareWithSavedBus(path, shown, m_cancel);
        m_done = true;
        if (finished)
            finished();
    });
}

ComparisonJob::~ComparisonJob()
{
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

ComparisonOutcome ComparisonJob::takeOutcome()
{
    return m_done ? std::move(m_outcome) : ComparisonOutcome{};
}

} // namespace browser
