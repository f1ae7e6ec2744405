// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Creates the controls of a dialog template as widgets of the dialog's window, at their
// places in pixels, in template order (which makes it the tab order), and connects them to the
// dialog's routing of commands and notifications.

#include "ui/dialog_units.h"
#include "ui/message_map.h"

#include "res/dialog_template.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace ui::detail {

struct ControlSinks {
    // A command from a control: BN_CLICKED, EN_CHANGE, CBN_DROPDOWN...
    std::function<void(QWidget* from, int id, int code)> command;
    // A notification with a header of its own (TVN_SELCHANGED...); returns the handler's result.
    std::function<LRESULT(QWidget* from, NotifyHeader& header)> notify;
};

using CreatedControls = std::vector<std::pair<int, QPointer<QWidget>>>;

[[nodiscard]] CreatedControls createControls(const res::DialogTemplate& dialog, QWidget& window, BaseUnits base,
                                             const ControlSinks& sinks);

} // namespace ui::detail
