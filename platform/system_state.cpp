// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/system_state.h"

#include "platform/never_destroyed.h"

#include <algorithm>
#include <cctype>

namespace platform {

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
    });
}

SystemState& System()
{
    static NeverDestroyed<SystemState> state;
    return state.get();
}

} // namespace platform
