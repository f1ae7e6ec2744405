// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Results inside the platform layer: a value or the Win32 code of the failure. Only the
// Win32-shaped surface turns a failure into FALSE plus the last error.

#include "platform/win32_types.h"

#include <optional>
#include <utility>

namespace platform {

struct Failure {
    win32::DWORD error;
};

template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Failure failure) : m_error(failure.error) {}

    bool ok() const { return m_value.has_value(); }
    win32::DWORD error() const { return m_error; }
    T& value() { return *m_value; }
    const T& value() const { return *m_value; }

private:
    std::optional<T> m_value;
    win32::DWORD m_error = 0;
};

// The outcome of an operation without a value: 0 for success, otherwise the Win32 code.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Failure failure) : m_error(failure.error) {}
    static Status fromCode(win32::DWORD code) { return code == 0 ? Status() : Status(Failure{code}); }

    bool ok() const { return m_error == 0; }
    win32::DWORD error() const { return m_error; }

private:
    win32::DWORD m_error = 0;
};

} // namespace platform
