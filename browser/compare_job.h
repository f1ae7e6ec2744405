// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The work of "Compare..." that may take long, on a thread of its own so that the window goes
// on painting and answering meanwhile: the saved bus read from its file, each shown function's
// whole space asked of the driver (each request through an open of its own, as a Details view
// asks, so the device is never held between requests and never used by two threads through one
// handle), and the comparison. The job can be cancelled; it then stops before its next request
// to the driver. Whoever started it learns of its end through a callback on the job's thread.

#include "browser/compare_marks.h"
#include "cfgsnap/cfgsnap_ioctl.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace browser {

// A shown function as its device page holds it, copied so that the job needs nothing of the
// window.
struct ShownRecord {
    cfgsnap::ScanRecord record;
    std::uint32_t recordBytes; // how much of the record the driver's scan read
};

struct ComparisonOutcome {
    std::unique_ptr<BusComparison> comparison; // null when it failed or was cancelled
    std::string failure;                       // the reason, naming the file, when it failed
    bool cancelled = false;
};

// Reads, asks and compares on the calling thread; stops early, with `cancelled` set, once
// `cancel` is set.
[[nodiscard]] ComparisonOutcome CompareWithSavedBus(const std::string& path, const std::vector<ShownRecord>& shown,
                                                    const std::atomic<bool>& cancel);

// CompareWithSavedBus on a thread of its own. `finished` runs on that thread once the outcome
// is ready; the destructor cancels and waits for the thread, so no thread outlives the job.
class ComparisonJob {
public:
    ComparisonJob(std::string path, std::vector<ShownRecord> shown, std::function<void()> finished);
    ~ComparisonJob();
    ComparisonJob(const ComparisonJob&) = delete;
    ComparisonJob& operator=(const ComparisonJob&) = delete;

    void cancel() { m_cancel = true; }
    [[nodiscard]] bool done() const { return m_done; }
    // The outcome, once done(); taken once.
    [[nodiscard]] ComparisonOutcome takeOutcome();

private:
    std::atomic<bool> m_cancel = false;
    std::atomic<bool> m_done = false;
    ComparisonOutcome m_outcome;
    std::thread m_thread;
};

} // namespace browser
