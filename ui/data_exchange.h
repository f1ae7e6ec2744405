// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The data exchange of a dialog: DoDataExchange binds the dialog's control objects to the
// controls its template created, by id.

namespace ui {

class Dialog;
class Window;

class DataExchange {
public:
    explicit DataExchange(Dialog& dialog) : m_dialog(dialog) {}

    // Makes `control` stand for the dialog's control `id`. Fails (the object stays without a
    // window, and a warning is logged) when the dialog has no such control or the object is
    // of another kind (a CheckBox for an edit). Binding again to the same control is harmless.
    bool Bind(int id, Window& control);

    [[nodiscard]] Dialog& dialog() const { return m_dialog; }

private:
    Dialog& m_dialog;
};

} // namespace ui
