// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <filesystem>

namespace testsupport {

// Whether `path` and every folder above it belong to root and may be written by no one else:
// what the elevated driver host demands of its installed image, so that the tests of it can
// skip where the build tree does not stand so.
bool OnlyRootMayChange(std::filesystem::path path);

} // namespace testsupport
