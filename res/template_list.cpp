// SPDX-License-Identifier: GPL-2.0-or-later
#include "res/templates.h"

namespace res {

std::span<const DialogTemplate* const> AllDialogTemplates()
{
    static const DialogTemplate* const kAll[] = {&kAboutDialog, &kDevicePage, &kStartupDialog, &kIndexPage};
    return kAll;
}

} // namespace res
