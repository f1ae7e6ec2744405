// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The driver-path check away from the GUI thread. The check touches the file system (it opens
// the file, resolves its folder, reads its header), and a slow or dead one (a network mount
// whose server has gone) can keep any of those waiting without end. Each check runs on a thread
// of its own; the caller waits for it a short while only. A check still running then gets the
// refusal of the step it is on, and its real answer is handed over when it comes. Plain C++.

#include "platform/win32_types.h"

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
    std::optional<win32::UINT> refusal;
    bool late = false; // the check was still running: `refusal` is that of its stage
};

class DriverPathChecker {
public:
    // The check itself; it reports the stage it has reached through the second argument.
    using Check = std::function<std::optional<win32::UINT>(const std::string& path, std::atomic<CheckStage>& stage)>;
    // Called on the check's own thread when a late check has finished.
    using LateAnswerReady = std::function<void()>;

    // How long a caller waits for a check; much shorter while an earlier check is still
    // running, since the file system that keeps it is likely to keep the next one too.
    static constexpr std::chrono::milliseconds kPatience{500};
    static constexpr std::chrono::milliseconds kPatienceWhileStuck{20};
    // Checks left running are not waited for; beyond this many a new one is not started.
    static constexpr int kMaxRunning = 16;

    explicit DriverPathChecker(Check check);
    // Never waits for a check that is still running; its answer is dropped.
    ~DriverPathChecker();
    DriverPathChecker(const DriverPathChecker&) = delete;
    DriverPathChecker& operator=(const DriverPathChecker&) = delete;

    [[nodiscard]] CheckAnswer check(const std::string& path);

    // `ready` is called, on the check's thread, each time a late answer arrives; while it runs
    // the notification cannot be cleared, so whatever it posts to is still there.
    void setLateAnswerReady(LateAnswerReady ready);
    // The late answer for `path`, once it has arrived; taken out by this call, together with
    // any late answers for other paths, which are stale by then.
    [[nodiscard]] std::optional<std::optional<win32::UINT>> takeLateAnswer(const std::string& path);

    // The refusal of a check that has not finished by `stage`.
    [[nodiscard]] static win32::UINT PendingRefusal(CheckStage stage);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    Check m_check;
};

// The check of driver_path_check.h, reporting its stages.
[[nodiscard]] std::optional<win32::UINT> StagedDriverFileRefusal(const std::string& path,
                                                                 std::atomic<CheckStage>& stage);

} // namespace startup
