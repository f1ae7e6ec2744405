// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The pages format with the decoding library's printf-style helpers, under their old names.

#include "decode/format_text.h"

namespace browser {

using decode::FormatText;
using decode::UnsignedConversions;

} // namespace browser
