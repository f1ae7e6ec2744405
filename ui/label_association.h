// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The names assistive technology announces for a template's fields (edits, combo boxes,
// lists, trees, progress bars), which show no label of their own. A field is named after the
// static text beside it on its line: the label on its left or right whose nearest field it is.
// A label that names several fields ("BIST | HeaderType") gives its parts, left to right, to
// as many adjacent fields on its side. A field without such a label takes the text of a group
// box around it. Plain logic on the template, so that it is tested without widgets.

#include "res/dialog_template.h"

#include <string>
#include <vector>

namespace ui {

// One name per control of the template, in template order; empty where the control shows its
// own text or has no label. Mnemonic marks ("&") are removed.
[[nodiscard]] std::vector<std::string> fieldNames(const res::DialogTemplate& dialog);

// The text without its mnemonic marks: "&Hex" -> "Hex", "a && b" -> "a & b".
[[nodiscard]] std::string withoutMnemonics(std::string_view text);

} // namespace ui
