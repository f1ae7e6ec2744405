// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Edit controls, single-line or multi-line as the template says. Every change of the text,
// the user's and the program's alike, reaches the parent dialog at once as EN_CHANGE; a
// SetWindowText always counts as a change, even when it sets the text already shown.

#include "ui/window.h"

namespace ui {

class Edit : public Window {
public:
    [[nodiscard]] BOOL IsReadOnly() const;
    void SetReadOnly(BOOL readOnly);
    [[nodiscard]] BOOL IsMultiLine() const;
    // A multi-line edit that shows its vertical scroll bar while, and only while, its text is
    // taller than the edit: a report of more lines than fit can still be read to its end.
    void ShowVerticalScrollBarWhenNeeded();

protected:
    [[nodiscard]] bool canAttach(const QWidget& widget) const override;
};

} // namespace ui
