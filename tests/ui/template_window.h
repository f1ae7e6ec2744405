// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Shows the window built from a dialog template for a test: the startup dialog (130) as a
// dialog of its own, any other template as a page in a sheet, as the program shows them.

#include "modal_runner.h"

#include "ui/dialog.h"
#include "ui/property_page.h"
#include "ui/property_sheet.h"

#include <functional>

namespace testing_ui {

// Runs `body` on the window built from template `id` while it is up, then ends it.
inline void withTemplate(int id, const std::function<void(ui::Dialog&)>& body)
{
    if (id == 130) {
        ui::Dialog dialog(id);
        runModal(dialog, [&] {
            body(dialog);
            dialog.EndDialog(ui::IDOK);
        });
        return;
    }
    ui::PropertySheet sheet("Slotweave");
    ui::PropertyPage page(id, 0);
    sheet.AddPage(&page);
    runModal(sheet, [&] {
        body(page);
        sheet.EndDialog(ui::IDOK);
    });
}

} // namespace testing_ui
