// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the framework's own widgets tell assistive technology goes through here: it is passed on
// while assistive technology listens, and a watcher, when one is set, sees every event whether
// anything listens or not (under the offscreen platform nothing does, so that is how a test
// learns what a screen reader would have been told).

#include <functional>

class QAccessibleEvent;

namespace ui::detail {

void announce(QAccessibleEvent& event);

using AnnouncementWatcher = std::function<void(const QAccessibleEvent& event)>;
// Sets the watcher (an empty one takes it away) and returns the one set before.
AnnouncementWatcher watchAnnouncements(AnnouncementWatcher watcher);

} // namespace ui::detail
