// SPDX-License-Identifier: GPL-2.0-or-later
#include "startup/elevation_note.h"

#include "browser/format_text.h"
#include "startup/startup_ids.h"
#include "ui/resources.h"

namespace startup {

std::string ElevationNote(const platform::ElevationOutcome& outcome, const std::string& installedPath)
{
    switch (outcome.kind) {
    case platform::Elevation::NotInstalled:
        return browser::FormatText(ui::LoadString(kStringNeedsInstalledDriver).value_or(std::string()),
                                   installedPath.c_str());
    case platform::Elevation::Refused:
        if (outcome.commandMessage.empty())
            return {};
        return browser::FormatText(ui::LoadString(kStringElevationCommandSaid).value_or(std::string()),
                                   outcome.commandMessage.c_str());
    case platform::Elevation::NotAsked:
    case platform::Elevation::Elevated:
        return {};
    }
    return {};
}

} // namespace startup
