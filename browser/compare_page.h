// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A device page's marks while the sheet's bus is compared with a saved bus: each numeric field
// and dump line whose bytes changed is drawn in the changed colour (compare_colour.h) and tells
// assistive technology, and its tooltip, what it was ("was 0x0406"). With no comparison, or once
// it ends, the page is as it was.

class PCIData;

namespace ui {
class PropertySheet;
}

namespace browser {

void MarkComparedFields(PCIData& page);
// Every device page of the sheet that has its window.
void MarkShownDevicePages(ui::PropertySheet& sheet);

} // namespace browser
