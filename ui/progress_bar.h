// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A progress bar: a position within a range, 0 to 100 until the program sets another, moved
// by StepIt in steps of 10 until it sets another step.

#include "ui/window.h"

namespace ui {

class ProgressBar : public Window {
public:
    // The setters of position and step return the previous value.
    void SetRange(int lower, int upper);
    [[nodiscard]] int GetRangeLower() const;
    [[nodiscard]] int GetRangeUpper() const;
    int SetPos(int position);
    [[nodiscard]] int GetPos() const;
    int SetStep(int step);
    // Advances by one step; past the upper bound the bar starts over from the lower one.
    // Returns the previous position.
    int StepIt();

protected:
    [[nodiscard]] bool canAttach(const QWidget& widget) const override;
};

} // namespace ui
