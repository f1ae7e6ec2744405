// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// For tests: a file system that does not answer, made by holding every driver-path check at its
// start until the test lets it go.

#include <memory>

namespace startup::testing {

// While one lives, each check waits at its start until open() (or the gate's end).
class ScopedCheckGate {
public:
    ScopedCheckGate();
    ~ScopedCheckGate();
    ScopedCheckGate(const ScopedCheckGate&) = delete;
    ScopedCheckGate& operator=(const ScopedCheckGate&) = delete;

    void open();
    // How many checks have come to the gate so far.
    [[nodiscard]] int waiting() const;

private:
    std::shared_ptr<void> m_gate;
};

// Where a check waits while a gate is closed; returns at once without one.
void WaitAtCheckGate();

} // namespace startup::testing
