// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The host's private copy of a driver image: the bytes of the file, read once at the start into
// sealed anonymous memory, so that whatever happens to the file later (a rebuild, a `cp` over
// it, a truncation) changes nothing in the loaded driver.

#include "platform/result.h"
#include "platform/unique_fd.h"

#include <cstdint>

namespace driverhost {

// No driver image comes near this; a larger file is refused before a byte of it is read.
inline constexpr std::uint64_t kMaxImageSize = std::uint64_t(64) << 20;

// Copies the regular file open on `image`: ERROR_ACCESS_DENIED for anything else,
// ERROR_FILE_TOO_LARGE when it holds (or grows while it is read to) more than kMaxImageSize
// bytes. The copy is sealed against every change and readable as /proc/self/fd/N.
platform::Result<platform::UniqueFd> CopyImage(int image);

} // namespace driverhost
