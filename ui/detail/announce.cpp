// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/announce.h"

#include <QAccessible>

#include <utility>

namespace ui::detail {
namespace {

AnnouncementWatcher& watcher()
{
    static AnnouncementWatcher instance;
    return instance;
}

} // namespace

void announce(QAccessibleEvent& event)
{
    if (watcher())
        watcher()(event);
    // Passing an event on makes the interface of what it names; nobody listening, nothing made.
    if (QAccessible::isActive())
        QAccessible::updateAccessibility(&event);
}

AnnouncementWatcher watchAnnouncements(AnnouncementWatcher given)
{
    return std::exchange(watcher(), std::move(given));
}

} // namespace ui::detail
