// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Static controls: a text label, a group box framing other controls, an icon.

#include "ui/window.h"

#include <QIcon>

namespace ui {

class StaticText : public Window {
protected:
    [[nodiscard]] bool canAttach(const QWidget& widget) const override;
};

class GroupBox : public Window {
protected:
    [[nodiscard]] bool canAttach(const QWidget& widget) const override;
};

// A static icon (SS_ICON): shows its icon at the platform's icon size.
class StaticIcon : public Window {
public:
    void SetIcon(const QIcon& icon);
    [[nodiscard]] QIcon GetIcon() const;

protected:
    [[nodiscard]] bool canAttach(const QWidget& widget) const override;
};

} // namespace ui
