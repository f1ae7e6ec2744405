// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Run-time class information: a window class that other code must tell apart at run time
// (which page of a sheet is a device page) names itself and its base, and may offer a default
// constructor for creating an object of it from the information alone.

#include <cstring>
#include <string_view>

namespace ui {

class Window;

struct RuntimeClass {
    const char* className;
    const RuntimeClass* base;
    // Creates an object with the default constructor; nullptr for classes without one.
    Window* (*createObject)() = nullptr;

    [[nodiscard]] bool IsDerivedFrom(const RuntimeClass* other) const
    {
        for (const RuntimeClass* c = this; c != nullptr; c = c->base) {
            if (c == other)
                return true;
        }
        return false;
    }
    [[nodiscard]] bool IsDerivedFrom(std::string_view name) const
    {
        for (const RuntimeClass* c = this; c != nullptr; c = c->base) {
            if (name == c->className)
                return true;
        }
        return false;
    }
    [[nodiscard]] Window* CreateObject() const { return createObject ? createObject() : nullptr; }
};

} // namespace ui
