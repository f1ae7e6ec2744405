// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>
#include <utility>

namespace platform {

// Holds a process-wide object that is never destroyed. The service database and the loaded
// drivers live in such an object: destroying them at exit would call into driver images whose
// own static objects may already be gone. What it holds stays reachable, so leak checkers do
// not report it.
template <typename T> class NeverDestroyed {
public:
    template <typename... Args> explicit NeverDestroyed(Args&&... args)
    {
        std::construct_at(&m_value, std::forward<Args>(args)...);
    }
    ~NeverDestroyed() {}
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;

    T& get() { return m_value; }

private:
    union {
        T m_value;
    };
};

} // namespace platform
