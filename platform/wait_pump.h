// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Waits on the driver host happen on the GUI thread, in the order the run needs them. So that
// a window stays alive while one lasts (it repaints, answers assistive technology, notices a
// close), the thread's GUI can lend a function that the waits call at least every
// kPumpInterval. Without one, waits simply wait.

#include <chrono>
#include <functional>

namespace platform {

inline constexpr std::chrono::milliseconds kPumpInterval{50};

// Sets this thread's pump for as long as the object lives; the previous one comes back after.
class ScopedWaitPump {
public:
    explicit ScopedWaitPump(std::function<void()> pump);
    ~ScopedWaitPump();
    ScopedWaitPump(const ScopedWaitPump&) = delete;
    ScopedWaitPump& operator=(const ScopedWaitPump&) = delete;

private:
    std::function<void()> m_previous;
};

// Whether this thread has a pump.
bool HasWaitPump();

// Runs this thread's pump if kPumpInterval has passed since it last ran, or since the thread's
// own event loop last handled its events. Cheap when there is no pump or it ran a moment ago,
// so it may be called from every wait.
void PumpIfDue();

// The thread's event loop has just handled what was waiting, as a pump would: a wait begun in
// what it handles (a click that opens a page) does not pump before kPumpInterval has passed,
// and so does not repaint the window in the middle of that work.
void NoteEventsHandled();

} // namespace platform
