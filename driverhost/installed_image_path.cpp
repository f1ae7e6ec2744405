// SPDX-License-Identifier: GPL-2.0-or-later
// Built into each host program on its own: the installed host and the tests' copy differ only
// in this path.
#include "driverhost/installed_image.h"

namespace driverhost {

const char* InstalledImagePath()
{
    return SLOTWEAVE_INSTALLED_IMAGE;
}

} // namespace driverhost
