// SPDX-License-Identifier: GPL-2.0-or-later
// The comparison of "Compare..." as its thread does it, without a driver to ask (each function
// then keeps its record's bytes): a bus equal to the saved one, a changed byte, a file the reader
// refuses, a cancel before the first function, and the job's thread telling its end.

#include "browser/compare_job.h"
#include "cfgsnap/dump_file.h"
#include "compare/saved_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kSaved = std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/machine_kvm_xxxx.txt";
constexpr unsigned kFunctionShift = 5;

// The saved bus's functions as the scan's records hold them: the first 256 bytes each.
std::vector<browser::ShownRecord> RecordsOfSavedBus()
{
    const cfgsnap::DumpFile dump = cfgsnap::ReadDumpFile(kSaved.c_str());
    EXPECT_EQ(dump.error, 0u) << dump.reason;
    std::vector<browser::ShownRecord> records;
    for (const compare::BusFunction& function : compare::FunctionsOf(dump)) {
        browser::ShownRecord shown{};
        shown.record.slotNumber = function.address.device | function.address.function << kFunctionShift;
        shown.record.busNumber = function.address.domain * 256 + function.address.bus;
        std::copy_n(function.bytes.begin(), std::min<std::size_t>(function.bytes.size(), cfgsnap::kConfigSpaceSize),
                    shown.record.configSpace);
        shown.recordBytes = sizeof(cfgsnap::ScanRecord);
        records.push_back(shown);
    }
    return records;
}

TEST(CompareJob, ComparesTheShownRecordsWithTheSavedBus)
{
    struct Case {
        const char* name;
        bool changeCommand;
        std::size_t changedFunctions;
    };
    for (const Case& c : {Case{"equal", false, 0}, Case{"Command changed", true, 1}}) {
        SCOPED_TRACE(c.name);
        std::vector<browser::ShownRecord> shown = RecordsOfSavedBus();
        ASSERT_EQ(shown.size(), 6u);
        if (c.changeCommand)
            shown[2].record.configSpace[0x04] ^= 0x04;
        const std::atomic<bool> cancel = false;
        const browser::ComparisonOutcome outcome = browser::CompareWithSavedBus(kSaved, shown, cancel);
        ASSERT_NE(outcome.comparison, nullptr) << outcome.failure;
        EXPECT_FALSE(outcome.cancelled);
        EXPECT_EQ(outcome.comparison->fileName(), "machine_kvm_xxxx.txt");
        EXPECT_EQ(outcome.comparison->shownCount(), 6u);
        EXPECT_TRUE(outcome.comparison->result().onlyInA.empty());
        std::size_t changed = 0;
        for (std::size_t i = 0; i < shown.size(); ++i)
            changed += outcome.comparison->mark(i) == browser::FunctionMark::Changed ? 1 : 0;
        // The saved bus has 4096 bytes of each; the record's 256 leave the rest unread, no change.
        EXPECT_EQ(changed, c.changedFunctions);
    }
}

TEST(CompareJob, AFileTheReaderRefusesIsTheFailureNamingIt)
{
    const std::atomic<bool> cancel = false;
    const std::string missing = std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/no_such_bus.txt";
    const browser::ComparisonOutcome outcome = browser::CompareWithSavedBus(missing, RecordsOfSavedBus(), cancel);
    EXPECT_EQ(outcome.comparison, nullptr);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.failure.rfind(missing + ": ", 0), 0u) << outcome.failure;
    EXPECT_GT(outcome.failure.size(), missing.size() + 2);
}

TEST(CompareJob, ACancelStopsBeforeTheNextFunction)
{
    const std::atomic<bool> cancel = true;
    const browser::ComparisonOutcome outcome = browser::CompareWithSavedBus(kSaved, RecordsOfSavedBus(), cancel);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.comparison, nullptr);
}

TEST(CompareJob, TheThreadTellsItsEndAndHandsTheOutcomeOnce)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool told = false;
    std::thread::id teller;
    browser::ComparisonJob job(kSaved, RecordsOfSavedBus(), [&] {
        const std::lock_guard lock(mutex);
        told = true;
        teller = std::this_thread::get_id();
        ended.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(ended.wait_for(lock, std::chrono::seconds(10), [&] { return told; }));
    }
    EXPECT_NE(teller, std::this_thread::get_id());
    EXPECT_TRUE(job.done());
    browser::ComparisonOutcome outcome = job.takeOutcome();
    ASSERT_NE(outcome.comparison, nullptr) << outcome.failure;
    EXPECT_EQ(outcome.comparison->shownCount(), 6u);
    EXPECT_EQ(job.takeOutcome().comparison, nullptr);
}

} // namespace
