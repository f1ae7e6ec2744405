// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The objects behind one kind of handle. A handle is a number that the table hands out once
// and never again, so a closed or made-up handle is recognised (ERROR_INVALID_HANDLE) instead
// of being followed as a pointer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

template <typename T> class HandleTable {
public:
    // Handles start at `first`; distinct tables use distinct ranges.
    explicit HandleTable(std::uintptr_t first) : m_next(first) {}

    std::uintptr_t add(std::unique_ptr<T> object)
    {
        const std::uintptr_t handle = m_next;
        m_next += kStep;
        m_objects.emplace(handle, std::move(object));
        return handle;
    }

    T* find(std::uintptr_t handle) const
    {
        const auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : it->second.get();
    }

    std::unique_ptr<T> remove(std::uintptr_t handle)
    {
        const auto it = m_objects.find(handle);
        if (it == m_objects.end())
            return nullptr;
        std::unique_ptr<T> object = std::move(it->second);
        m_objects.erase(it);
        return object;
    }

    std::vector<std::unique_ptr<T>> removeAll()
    {
        std::vector<std::unique_ptr<T>> objects;
        objects.reserve(m_objects.size());
        for (auto& [handle, object] : m_objects)
            objects.push_back(std::move(object));
        m_objects.clear();
        return objects;
    }

    template <typename Visit> void forEach(Visit visit) const
    {
        for (const auto& [handle, object] : m_objects)
            visit(*object);
    }

    std::size_t size() const { return m_objects.size(); }

private:
    static constexpr std::uintptr_t kStep = 4;
    std::unordered_map<std::uintptr_t, std::unique_ptr<T>> m_objects;
    std::uintptr_t m_next;
};

} // namespace platform
