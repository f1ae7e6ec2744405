// SPDX-License-Identifier: GPL-2.0-or-later
#include "startup/driver_path_check_worker.h"

#include "startup/driver_path_check.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace startup {

// What the checker and its checks share; a check still running keeps it alive after the
// checker has gone.
struct DriverPathChecker::Shared {
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
    bool ownerGone = false;
    LateAnswerReady ready;
    std::map<std::string, std::optional<win32::UINT>> lateAnswers;
};

namespace {

struct Request {
    std::string path;
    std::atomic<CheckStage> stage{CheckStage::Opening};
    bool done = false;      // guarded by the shared mutex
    bool abandoned = false; // the caller stopped waiting
    std::optional<win32::UINT> refusal;
};

} // namespace

DriverPathChecker::DriverPathChecker(Check check) : m_shared(std::make_shared<Shared>()), m_check(std::move(check)) {}

DriverPathChecker::~DriverPathChecker()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->ownerGone = true;
    m_shared->ready = nullptr;
}

win32::UINT DriverPathChecker::PendingRefusal(CheckStage stage)
{
    // Not yet opened: the file cannot be opened, as far as anyone can tell. Opened, but its
    // drive not yet classified: a drive whose type cannot be determined.
    return stage == CheckStage::Opening ? kNoFileOfThisName : kDriveNotValid;
}

CheckAnswer DriverPathChecker::check(const std::string& path)
{
    auto request = std::make_shared<Request>();
    request->path = path;
    std::unique_lock lock(m_shared->mutex);
    const bool stuck = m_shared->running > 0;
    if (m_shared->running >= kMaxRunning)
        return {PendingRefusal(CheckStage::Opening), true};
    ++m_shared->running;
    lock.unlock();

    std::thread([shared = m_shared, request, check = m_check] {
        std::optional<win32::UINT> refusal = check(request->path, request->stage);
        {
            const std::lock_guard lock(shared->mutex);
            --shared->running;
            request->done = true;
            request->refusal = refusal;
            if (!request->abandoned || shared->ownerGone) {
                shared->finished.notify_all();
                return;
            }
            shared->lateAnswers[request->path] = refusal;
            // Called with the lock held, so that the owner cannot clear it and go meanwhile.
            if (shared->ready)
                shared->ready();
        }
    }).detach();

    lock.lock();
    const bool done =
        m_shared->finished.wait_for(lock, stuck ? kPatienceWhileStuck : kPatience, [&] { return request->done; });
    if (done)
        return {request->refusal, false};
    request->abandoned = true;
    return {PendingRefusal(request->stage.load()), true};
}

void DriverPathChecker::setLateAnswerReady(LateAnswerReady ready)
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->ready = std::move(ready);
}

std::optional<std::optional<win32::UINT>> DriverPathChecker::takeLateAnswer(const std::string& path)
{
    const std::lock_guard lock(m_shared->mutex);
    const auto it = m_shared->lateAnswers.find(path);
    if (it == m_shared->lateAnswers.end())
        return std::nullopt;
    std::optional<win32::UINT> refusal = it->second;
    // Answers for other texts are for texts the edit no longer holds.
    m_shared->lateAnswers.clear();
    return refusal;
}

} // namespace startup
