// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "platform/last_error.h"
#include "platform/service_manager.h"

namespace startup {

// Owns one service handle and closes it on scope exit without disturbing the last-error code,
// so that a caller still reads the code of the call that failed.
class ScopedServiceHandle {
public:
    explicit ScopedServiceHandle(win32::SC_HANDLE handle = nullptr) : m_handle(handle) {}
    ~ScopedServiceHandle() { reset(); }
    ScopedServiceHandle(const ScopedServiceHandle&) = delete;
    ScopedServiceHandle& operator=(const ScopedServiceHandle&) = delete;

    win32::SC_HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

    void reset(win32::SC_HANDLE handle = nullptr)
    {
        if (m_handle != nullptr) {
            const win32::DWORD saved = win32::GetLastError();
            win32::CloseServiceHandle(m_handle);
            win32::SetLastError(saved);
        }
        m_handle = handle;
    }

private:
    win32::SC_HANDLE m_handle;
};

} // namespace startup
