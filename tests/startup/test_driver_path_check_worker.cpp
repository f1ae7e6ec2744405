// SPDX-License-Identifier: GPL-2.0-or-later
// The driver-path check away from the caller's thread: a check that does not answer (a dead
// network mount) is refused for the step it is on, and its answer is handed over when it comes.

#include "startup/driver_path_check_worker.h"

#include "startup/driver_path_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using startup::CheckStage;
using startup::DriverPathChecker;

// What the checks of one test share: a gate that paths starting with "/stuck" wait at, how many
// checks ran, and whether every copy of the check (one per running check) has gone.
struct Stage {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int calls = 0;
    int lateAnswers = 0;

    template <typename Predicate> bool waitFor(Predicate predicate)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), predicate);
    }
    void release()
    {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// A check as a file system would answer it: "/stuck..." paths hang until released, having got
// as far as `reached`; the others answer at once with 127.
DriverPathChecker::Check FakeCheck(const std::shared_ptr<Stage>& stage, CheckStage reached)
{
    return [stage, reached](const std::string& path, std::atomic<CheckStage>& progress) {
        {
            const std::lock_guard lock(stage->mutex);
            ++stage->calls;
            stage->changed.notify_all();
        }
        if (path.starts_with("/stuck")) {
            progress = reached;
            std::unique_lock lock(stage->mutex);
            stage->changed.wait(lock, [&] { return stage->open; });
            return std::optional<startup::PathRefusal>();
        }
        return std::optional<startup::PathRefusal>(startup::kNotAnExecutable);
    };
}

TEST(DriverPathChecker, AQuickCheckAnswersAtOnce)
{
    const auto stage = std::make_shared<Stage>();
    DriverPathChecker checker(FakeCheck(stage, CheckStage::Opening));
    const startup::CheckAnswer answer = checker.check("/opt/driver.sys");
    EXPECT_FALSE(answer.late);
    EXPECT_EQ(answer.refusal, startup::kNotAnExecutable);
}

struct StuckCase {
    const char* name;
    CheckStage reached;
    win32::UINT pendingRefusal;
};

class StuckCheck : public ::testing::TestWithParam<StuckCase> {};

TEST_P(StuckCheck, IsRefusedForTheStepItIsOnAndAnswersWhenItComes)
{
    const auto stage = std::make_shared<Stage>();
    DriverPathChecker checker(FakeCheck(stage, GetParam().reached));
    checker.setLateAnswerReady([stage] {
        ++stage->lateAnswers; // called with the checker's lock held, not the stage's
        stage->changed.notify_all();
    });

    const startup::CheckAnswer answer = checker.check("/stuck/driver.sys");
    EXPECT_TRUE(answer.late);
    EXPECT_EQ(answer.refusal, GetParam().pendingRefusal);
    EXPECT_EQ(checker.takeLateAnswer("/stuck/driver.sys"), std::nullopt) << "not answered yet";

    stage->release();
    ASSERT_TRUE(stage->waitFor([&] { return stage->lateAnswers == 1; }));
    EXPECT_EQ(checker.takeLateAnswer("/other.sys"), std::nullopt);
    const auto late = checker.takeLateAnswer("/stuck/driver.sys");
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(*late, std::nullopt) << "the driver is acceptable after all";
    EXPECT_EQ(checker.takeLateAnswer("/stuck/driver.sys"), std::nullopt) << "taken once";
}

INSTANTIATE_TEST_SUITE_P(Stages, StuckCheck,
                         ::testing::Values(StuckCase{"WhileOpening", CheckStage::Opening, startup::kNoFileOfThisName},
                                           StuckCase{"WhileClassifying", CheckStage::Classifying,
                                                     startup::kDriveNotValid}),
                         [](const auto& info) { return std::string(info.param.name); });

// Typing on a dead mount leaves one hung check per text typed; none of them holds up the check
// of a path elsewhere, and a text typed again is not checked a second time.
TEST(DriverPathChecker, AHangingCheckHoldsUpNoOtherPath)
{
    constexpr int kHung = 40;
    const auto stage = std::make_shared<Stage>();
    {
        DriverPathChecker checker(FakeCheck(stage, CheckStage::Opening));
        for (int i = 0; i < kHung; ++i)
            EXPECT_TRUE(checker.check("/stuck/" + std::to_string(i)).late);
        ASSERT_TRUE(stage->waitFor([&] { return stage->calls == kHung; }));
        EXPECT_TRUE(checker.check("/stuck/0").late);
        EXPECT_EQ(checker.running(), kHung) << "a path whose check still runs is not checked again";

        const startup::CheckAnswer answered = checker.check("/opt/driver.sys");
        EXPECT_FALSE(answered.late);
        EXPECT_EQ(answered.refusal, startup::kNotAnExecutable) << "the real answer, not a refusal unchecked";
        EXPECT_EQ(stage->calls, kHung + 1);
        // The checker goes while its checks still hang: it does not wait for them.
    }
    stage->release();
    // Each running check holds a copy of the check, and with it the stage; all have ended once
    // this is the only holder left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (stage.use_count() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(stage.use_count(), 1) << "the abandoned checks ended once their file system answered";
}

// A disk spinning up: its answer comes after the short wait but within the patient one, which
// looks up often enough to keep a window alive meanwhile.
TEST(DriverPathChecker, APatientWaitGetsTheSlowAnswerAndLooksUpMeanwhile)
{
    const auto stage = std::make_shared<Stage>();
    DriverPathChecker checker(FakeCheck(stage, CheckStage::Opening));
    const auto slowness = DriverPathChecker::kPatience + std::chrono::milliseconds(300);
    std::thread spinUp([&] {
        std::this_thread::sleep_for(slowness);
        stage->release();
    });
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> lookedUp;
    const Clock::time_point began = Clock::now();
    const startup::CheckAnswer answer = checker.check("/stuck/driver.sys", std::chrono::seconds(10), [&] {
        lookedUp.push_back(Clock::now());
        return true;
    });
    const Clock::duration took = Clock::now() - began;
    spinUp.join();

    EXPECT_FALSE(answer.late);
    EXPECT_EQ(answer.refusal, std::nullopt) << "the file was acceptable all along";
    EXPECT_GE(took, slowness);
    EXPECT_LT(took, std::chrono::seconds(5));
    ASSERT_FALSE(lookedUp.empty());
    Clock::time_point previous = began;
    for (const Clock::time_point at : lookedUp) {
        EXPECT_LT(at - previous, std::chrono::milliseconds(50));
        previous = at;
    }
}

TEST(DriverPathChecker, APatientWaitThatRunsOutIsLate)
{
    const auto stage = std::make_shared<Stage>();
    DriverPathChecker checker(FakeCheck(stage, CheckStage::Classifying));
    int lookedUp = 0;
    const startup::CheckAnswer answer = checker.check("/stuck/driver.sys", std::chrono::milliseconds(200), [&] {
        ++lookedUp;
        return true;
    });
    EXPECT_TRUE(answer.late);
    EXPECT_EQ(answer.refusal, startup::kDriveNotValid);
    EXPECT_GE(lookedUp, 5);
    stage->release();
}

TEST(DriverPathChecker, TheRealCheckReportsItsStages)
{
    std::atomic<CheckStage> stage{CheckStage::Classifying};
    EXPECT_EQ(startup::StagedDriverFileRefusal("/no/such/driver.sys", stage), startup::kNoFileOfThisName);
    EXPECT_EQ(stage.load(), CheckStage::Opening) << "refused while opening";
    EXPECT_EQ(startup::StagedDriverFileRefusal("/proc/self/status", stage), startup::kDriveNotValid);
    EXPECT_EQ(stage.load(), CheckStage::Classifying);
}

} // namespace
