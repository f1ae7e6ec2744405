// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// An edit control that shows one integer in a printf-style format and rewrites its text only
// when the text changes, so that redisplaying an unchanged value neither repaints the field
// nor notifies its dialog.

#include "ui/edit.h"

#include <cstdint>

class CNumericEdit : public ui::Edit {
public:
    CNumericEdit() = default;
    ~CNumericEdit() override = default;

    // Shows `value` formatted with `format` ("%02x", "%04x", "%08x", "%u"), as one plain
    // 32-bit argument and without a length limit. A format that does not take exactly one
    // integer leaves the field as it is rather than reading an argument that is not there.
    void SetValue(std::uint32_t value, const char* format);

protected:
    // A number reads left to right in a right-to-left sheet too, from the field's left edge,
    // whatever text the field holds (an empty field would otherwise follow the keyboard).
    void attached() override;
};
