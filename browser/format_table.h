// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The device page's dump formats for its format combo box: the names 200 to 207 with the
// format codes 0 to 7 as item data, so that item n carries code n.

#include "browser/id_data.h"

inline constexpr IDData formatTable[] = {
    {200, 0}, {201, 1}, {202, 2}, {203, 3}, {204, 4}, {205, 5}, {206, 6}, {207, 7}, {0, 0},
};
