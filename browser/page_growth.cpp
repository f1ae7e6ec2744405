// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/page_growth.h"

#include "ui/dialog.h"

namespace browser {
namespace {

constexpr int kIndexTree = 1040;
constexpr int kDumpList = 1026;

} // namespace

void FollowIndexPageGrowth(ui::Dialog& page)
{
    // The buttons, the Find field and the arrangement stand in the column right of the tree, so
    // they move right as far as it grows.
    page.FollowWindowGrowth({{kIndexTree, ui::kGrows}}, ui::kMovesRight);
}

void FollowDevicePageGrowth(ui::Dialog& page)
{
    // The list is the page's lowest control, with nothing to its right: it may grow both ways.
    page.FollowWindowGrowth({{kDumpList, ui::kGrows}});
}

} // namespace browser
