// SPDX-License-Identifier: GPL-2.0-or-later
#include "res/dialog_template.h"

#include "res/templates.h"

namespace res {

const DialogTemplate* FindDialogTemplate(unsigned id)
{
    for (const DialogTemplate* dialog : AllDialogTemplates()) {
        if (dialog->id == id)
            return dialog;
    }
    return nullptr;
}

} // namespace res
