// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What takes the room when the browser sheet is made larger than its pages' templates: on the
// index page the tree, with every other control keeping its size beside it at the right; on a
// device page the dump list, every field keeping its place.

namespace ui {
class Dialog;
}

namespace browser {

// Both are called from the page's OnInitDialog, once its controls are up.
void FollowIndexPageGrowth(ui::Dialog& page);
void FollowDevicePageGrowth(ui::Dialog& page);

} // namespace browser
