// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// For the tests of elevation: the installed folder stands in a build tree, where a copy of the
// host was built whose fixed image path is that folder's CFGSNAP.sys.

#include <string>

namespace platform {

// An empty folder goes back to the one the build fixed.
void SetInstalledFolderForTesting(const std::string& folder);

} // namespace platform
