// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/progress_bar.h"

#include "ui/detail/control_widgets.h"

#include <algorithm>

namespace ui {
namespace {

detail::ProgressWidget* bar(QWidget* widget)
{
    return dynamic_cast<detail::ProgressWidget*>(widget);
}

} // namespace

bool ProgressBar::canAttach(const QWidget& widget) const
{
    return dynamic_cast<const detail::ProgressWidget*>(&widget) != nullptr;
}

void ProgressBar::SetRange(int lower, int upper)
{
    if (auto* progress = bar(widget())) {
        // The position keeps its value when it still lies in the new range.
        const int position = progress->value();
        progress->setRange(lower, upper);
        progress->setValue(std::clamp(position, std::min(lower, upper), std::max(lower, upper)));
    }
}

int ProgressBar::GetRangeLower() const
{
    const auto* progress = bar(widget());
    return progress ? progress->minimum() : 0;
}

int ProgressBar::GetRangeUpper() const
{
    const auto* progress = bar(widget());
    return progress ? progress->maximum() : 0;
}

int ProgressBar::SetPos(int position)
{
    auto* progress = bar(widget());
    if (progress == nullptr)
        return 0;
    const int previous = progress->value();
    progress->setValue(std::clamp(position, progress->minimum(), progress->maximum()));
    return previous;
}

int ProgressBar::GetPos() const
{
    const auto* progress = bar(widget());
    return progress ? progress->value() : 0;
}

int ProgressBar::SetStep(int step)
{
    auto* progress = bar(widget());
    if (progress == nullptr)
        return 0;
    const int previous = progress->step;
    progress->step = step;
    return previous;
}

int ProgressBar::StepIt()
{
    auto* progress = bar(widget());
    if (progress == nullptr)
        return 0;
    const int previous = progress->value();
    const int lower = progress->minimum();
    const int span = progress->maximum() - lower;
    long long next = static_cast<long long>(previous) + progress->step;
    if (span <= 0) {
        next = lower;
    } else if (next > progress->maximum() || next < lower) {
        // Wraps round within the range, so that a bar stepped past its end starts over.
        next = lower + ((next - lower) % span + span) % span;
    }
    // QProgressBar repaints at once whenever the bar's look changes, which a bar stepped round
    // a small range does on every step: stepped once per PCI function, that is tens of
    // thousands of paints. The change is painted with the next update instead.
    progress->setUpdatesEnabled(false);
    progress->setValue(static_cast<int>(next));
    progress->setUpdatesEnabled(true);
    return previous;
}

} // namespace ui
