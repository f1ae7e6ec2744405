// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// For tests: a file system that does not answer, made by holding every driver-path check at its
// start until the test lets it go.

#include <memory>
#include <string>

namespace startup::testing {

// While one lives, each check of a path that starts with `held` (of every path, by default)
// waits at its start until open() (or the gate's end).
class ScopedCheckGate {
public:
    explicit ScopedCheckGate(std::string held = {});
    ~ScopedCheckGate();
    ScopedCheckGate(const ScopedCheckGate&) = delete;
    ScopedCheckGate& operator=(const ScopedCheckGate&) = delete;

    void open();
    // How many checks have come to the gate so far.
    [[nodiscard]] int waiting() const;

private:
    std::shared_ptr<void> m_gate;
};

// Where a check of `path` waits while a gate holds it; returns at once without one.
void WaitAtCheckGate(const std::string& path);

} // namespace startup::testing
