// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Closes a registry key handle when it goes out of scope, whatever path the code takes.

#include "platform/registry.h"

namespace registry {

class ScopedKey {
public:
    explicit ScopedKey(win32::HKEY key) : m_key(key) {}
    ~ScopedKey()
    {
        if (m_key != nullptr)
            (void)win32::RegCloseKey(m_key);
    }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;

    win32::HKEY get() const { return m_key; }

private:
    win32::HKEY m_key;
};

} // namespace registry
