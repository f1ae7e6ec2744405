// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/wait_pump.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct ThreadPump {
    std::function<void()> pump;
    Clock::time_point lastRun{};
    bool running = false; // a wait inside the pump itself does not pump again
};

ThreadPump& Current()
{
    thread_local ThreadPump current;
    return current;
}

} // namespace

ScopedWaitPump::ScopedWaitPump(std::function<void()> pump) : m_previous(std::move(Current().pump))
{
    Current().pump = std::move(pump);
    Current().lastRun = Clock::time_point{};
}

ScopedWaitPump::~ScopedWaitPump()
{
    Current().pump = std::move(m_previous);
}

bool HasWaitPump()
{
    return static_cast<bool>(Current().pump);
}

void PumpIfDue()
{
    ThreadPump& current = Current();
    if (!current.pump || current.running)
        return;
    const Clock::time_point now = Clock::now();
    if (now - current.lastRun < kPumpInterval)
        return;
    current.running = true;
    // Copied: the pump may replace itself (a nested run ends) while it runs.
    const std::function<void()> pump = current.pump;
    pump();
    current.running = false;
    current.lastRun = Clock::now();
}

void NoteEventsHandled()
{
    ThreadPump& current = Current();
    if (current.pump)
        current.lastRun = Clock::now();
}

} // namespace platform
