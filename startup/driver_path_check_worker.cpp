// SPDX-License-Identifier: GPL-2.0-or-later
#include "startup/driver_path_check_worker.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace startup {

// One path's check while it runs.
struct DriverPathChecker::Request {
    std::string path;
    std::atomic<CheckStage> stage{CheckStage::Opening};
    bool done = false;      // guarded by the shared mutex, as are the others
    bool abandoned = false; // a caller stopped waiting for it
    std::optional<PathRefusal> refusal;
};

// What the checker and its checks share; a check still running keeps it alive after the
// checker has gone.
struct DriverPathChecker::Shared {
    std::mutex mutex;
    std::condition_variable finished;
    bool ownerGone = false;
    LateAnswerReady ready;
    // The checks running now, by path: a path is never checked twice at once.
    std::map<std::string, std::shared_ptr<Request>> running;
    std::map<std::string, std::optional<PathRefusal>> lateAnswers;
};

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

// Called with the shared mutex held.
std::shared_ptr<DriverPathChecker::Request> DriverPathChecker::start(const std::string& path)
{
    if (const auto it = m_shared->running.find(path); it != m_shared->running.end())
        return it->second;
    auto request = std::make_shared<Request>();
    request->path = path;
    m_shared->running.emplace(path, request);

    std::thread([shared = m_shared, request, check = m_check] {
        std::optional<PathRefusal> refusal = check(request->path, request->stage);
        const std::lock_guard lock(shared->mutex);
        shared->running.erase(request->path);
        request->done = true;
        request->refusal = refusal;
        shared->finished.notify_all();
        if (!request->abandoned || shared->ownerGone)
            return;
        shared->lateAnswers[request->path] = refusal;
        // Called with the lock held, so that the owner cannot clear it and go meanwhile.
        if (shared->ready)
            shared->ready();
    }).detach();
    return request;
}

CheckAnswer DriverPathChecker::check(const std::string& path)
{
    std::unique_lock lock(m_shared->mutex);
    const bool stuck = !m_shared->running.empty();
    lock.unlock();
    return check(path, stuck ? kPatienceWhileStuck : kPatience, {});
}

CheckAnswer DriverPathChecker::check(const std::string& path, std::chrono::milliseconds patience,
                                     const std::function<bool()>& keepWaiting)
{
    const auto until = std::chrono::steady_clock::now() + patience;
    std::unique_lock lock(m_shared->mutex);
    const std::shared_ptr<Request> request = start(path);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const auto slice =
            keepWaiting ? std::min<std::chrono::steady_clock::duration>(kWaitSlice, until - now) : until - now;
        if (m_shared->finished.wait_for(lock, slice, [&] { return request->done; }))
            return {request->refusal, false};
        if (std::chrono::steady_clock::now() >= until)
            break;
        // The window is kept alive without the lock: the check may finish meanwhile.
        lock.unlock();
        const bool waitOn = keepWaiting();
        lock.lock();
        if (!waitOn && !request->done)
            break;
    }
    request->abandoned = true;
    return {PathRefusal(PendingRefusal(request->stage.load())), true};
}

int DriverPathChecker::running() const
{
    const std::lock_guard lock(m_shared->mutex);
    return static_cast<int>(m_shared->running.size());
}

void DriverPathChecker::setLateAnswerReady(LateAnswerReady ready)
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->ready = std::move(ready);
}

std::optional<std::optional<PathRefusal>> DriverPathChecker::takeLateAnswer(const std::string& path)
{
    const std::lock_guard lock(m_shared->mutex);
    const auto it = m_shared->lateAnswers.find(path);
    if (it == m_shared->lateAnswers.end())
        return std::nullopt;
    std::optional<PathRefusal> refusal = it->second;
    // Answers for other texts are for texts the edit no longer holds.
    m_shared->lateAnswers.clear();
    return refusal;
}

} // namespace startup
