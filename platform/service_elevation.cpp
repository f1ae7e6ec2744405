// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/service_elevation.h"

#include "platform/system_state.h"

namespace platform {

std::optional<ElevationOutcome> RunningServiceElevation(const std::string& name)
{
    SystemState& system = System();
    std::lock_guard lock(system.mutex);
    const auto it = system.services.find(name);
    if (it == system.services.end() || !it->second->running())
        return std::nullopt;
    return it->second->driver->elevation();
}

} // namespace platform
