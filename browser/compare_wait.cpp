// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/compare_wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>

namespace browser {
namespace {

constexpr const char* kDroppedName = "droppedComparisons";

// Ends the wait for a comparison once the sheet's window is closed (hidden for good, not just
// minimised) or gone.
class CloseWatch : public QObject {
public:
    CloseWatch(QWidget& window, QEventLoop& loop) : m_loop(loop) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !static_cast<QWidget*>(watched)->isVisible())
            m_loop.quit();
        return false;
    }

private:
    QEventLoop& m_loop;
};

// Where a comparison's thread tells that it is done: an object of the window's thread, told
// through its event queue, or nobody. Changed only under the lock, so the thread never tells an
// object that is going.
struct EndRelay {
    std::mutex mutex;
    QObject* target = nullptr;
    std::function<void()> tell;

    void retarget(QObject* to, std::function<void()> what)
    {
        const std::lock_guard lock(mutex);
        target = to;
        tell = std::move(what);
    }
    void ended()
    {
        const std::lock_guard lock(mutex);
        if (target != nullptr)
            QMetaObject::invokeMethod(target, tell, Qt::QueuedConnection);
    }
};

// Comparisons whose window was closed before they were done, each kept until its thread ends
// (at most one request to the driver after the cancel) and waited for as their window goes:
// the window hides at once, and the driver is never stopped while one of them still uses it.
class DroppedComparisons : public QObject {
public:
    // Those of `owner`: the window, or the application once the window is gone.
    static DroppedComparisons& of(QObject& owner)
    {
        auto* dropped =
            owner.findChild<DroppedComparisons*>(QString::fromLatin1(kDroppedName), Qt::FindDirectChildrenOnly);
        return dropped != nullptr ? *dropped : *new DroppedComparisons(&owner);
    }
    ~DroppedComparisons() override
    {
        for (Dropped& one : m_jobs)
            one.relay->retarget(nullptr, {});
        m_jobs.clear();
    }

    void keep(std::unique_ptr<ComparisonJob> job, std::shared_ptr<EndRelay> relay)
    {
        job->cancel();
        relay->retarget(this, [this] { reap(); });
        m_jobs.push_back({std::move(job), std::move(relay)});
        reap();
    }

private:
    struct Dropped {
        std::unique_ptr<ComparisonJob> job;
        std::shared_ptr<EndRelay> relay;
    };

    explicit DroppedComparisons(QObject* owner) : QObject(owner) { setObjectName(QString::fromLatin1(kDroppedName)); }
    void reap()
    {
        std::erase_if(m_jobs, [](const Dropped& one) { return one.job->done(); });
    }

    std::vector<Dropped> m_jobs;
};

} // namespace

ComparisonOutcome WaitForComparison(QWidget& window, const std::string& path, std::vector<ShownRecord> shown)
{
    QEventLoop loop;
    auto relay = std::make_shared<EndRelay>();
    relay->retarget(&loop, [&loop] { loop.quit(); });
    auto job = std::make_unique<ComparisonJob>(path, std::move(shown), [relay] { relay->ended(); });
    QPointer<QWidget> watched(&window);
    {
        const CloseWatch closing(window, loop);
        QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
        if (!job->done() && window.isVisible())
            loop.exec();
    }
    if (!job->done() || !watched || !watched->isVisible()) {
        QObject& owner = watched ? static_cast<QObject&>(*watched) : *QCoreApplication::instance();
        DroppedComparisons::of(owner).keep(std::move(job), std::move(relay));
        ComparisonOutcome dropped;
        dropped.cancelled = true;
        return dropped;
    }
    relay->retarget(nullptr, {});
    return job->takeOutcome();
}

} // namespace browser
