// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The application's dialog templates, one definition per file, listed for the lookup.

#include "res/dialog_template.h"

#include <span>

namespace res {

extern const DialogTemplate kAboutDialog;   // 100
extern const DialogTemplate kDevicePage;    // 102
extern const DialogTemplate kStartupDialog; // 130
extern const DialogTemplate kIndexPage;     // 131

// Every template of the application, in no particular order.
[[nodiscard]] std::span<const DialogTemplate* const> AllDialogTemplates();

} // namespace res
