// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The driver-path check away from the GUI thread. The check touches the file system (it opens
// the file, resolves its folder, reads its header), and a slow or dead one (a network mount
// whose server has gone) can keep any of those waiting without end. Each path's check runs on a
// thread of its own, and one that hangs holds up no other path's: the caller waits for its own
// path's check only, a while that it chooses. A check still running then gets the refusal of the
// step it is on, and its real answer is handed over when it comes. Plain C++.

#include "platform/win32_types.h"
#include "startup/driver_path_check.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace startup {

// How far a check has got, for the refusal of one that has not finished.
enum class CheckStage { Opening, Classifying };

struct CheckAnswer {
    std::optional<PathRefusal> refusal;
    bool late = false; // the check was still running: `refusal` is that of its stage
};

class DriverPathChecker {
public:
    // The check itself; it reports the stage it has reached through the second argument.
    using Check = std::function<std::optional<PathRefusal>(const std::string& path, std::atomic<CheckStage>& stage)>;
    // Called on the check's own thread when a late check has finished.
    using LateAnswerReady = std::function<void()>;

    // How long check() waits; much shorter while an earlier check is still running, since the
    // file system that keeps it is likely to keep the next one too.
    static constexpr std::chrono::milliseconds kPatience{500};
    static constexpr std::chrono::milliseconds kPatienceWhileStuck{20};
    // A patient wait looks up from its check this often, to keep its caller's window alive.
    static constexpr std::chrono::milliseconds kWaitSlice{20};

    explicit DriverPathChecker(Check check);
    // Never waits for a check that is still running; its answer is dropped.
    ~DriverPathChecker();
    DriverPathChecker(const DriverPathChecker&) = delete;
    DriverPathChecker& operator=(const DriverPathChecker&) = delete;

    // Checks `path`, waiting for the answer for a short while (kPatience). A path whose check
    // is still running is not checked again: the caller waits for that check's answer.
    [[nodiscard]] CheckAnswer check(const std::string& path);
    // The same, waiting up to `patience` in slices of kWaitSlice and calling `keepWaiting`
    // after each slice that has not brought the answer; the wait ends early when it says no.
    [[nodiscard]] CheckAnswer check(const std::string& path, std::chrono::milliseconds patience,
                                    const std::function<bool()>& keepWaiting);

    // How many checks are running now, those that were given up on included.
    [[nodiscard]] int running() const;

    // `ready` is called, on the check's thread, each time a late answer arrives; while it runs
    // the notification cannot be cleared, so whatever it posts to is still there.
    void setLateAnswerReady(LateAnswerReady ready);
    // The late answer for `path`, once it has arrived; taken out by this call, together with
    // any late answers for other paths, which are stale by then.
    [[nodiscard]] std::optional<std::optional<PathRefusal>> takeLateAnswer(const std::string& path);

    // The refusal of a check that has not finished by `stage`.
    [[nodiscard]] static win32::UINT PendingRefusal(CheckStage stage);

private:
    struct Shared;
    struct Request;
    std::shared_ptr<Request> start(const std::string& path);
    std::shared_ptr<Shared> m_shared;
    Check m_check;
};

// The check of driver_path_check.h, reporting its stages.
[[nodiscard]] std::optional<PathRefusal> StagedDriverFileRefusal(const std::string& path,
                                                                 std::atomic<CheckStage>& stage);

} // namespace startup
