// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/look.h"

#include <QFrame>
#include <QLineEdit>

#include <atomic>

namespace ui::detail {
namespace {

std::atomic<bool> g_threeD{false};

constexpr const char* kFlatLine = "border: 1px solid palette(window-text);";

} // namespace

void setThreeDLook(bool enabled)
{
    g_threeD = enabled;
}

bool threeDLook()
{
    return g_threeD;
}

void applyBorder(QWidget& control, bool bordered)
{
    const bool sunken = bordered && threeDLook();
    if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
        edit->setFrame(sunken);
        edit->setStyleSheet(bordered && !sunken ? QString::fromLatin1(kFlatLine) : QString());
    } else if (auto* frame = qobject_cast<QFrame*>(&control)) {
        if (!bordered)
            frame->setFrameStyle(QFrame::NoFrame);
        else if (sunken)
            frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        else
            frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(1);
    }
    // Other controls (a progress bar) draw the frame their style gives them in either look.
}

} // namespace ui::detail
