// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The common base of every window object: dialogs and the control objects bound to their
// controls. An object stands for a window only while the window exists; every operation on an
// object without a window does nothing and answers as for an empty, hidden, disabled window.

#include "ui/constants.h"
#include "ui/geometry.h"
#include "ui/message_map.h"
#include "ui/runtime_class.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <string_view>
#include <type_traits>

namespace ui {

class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The widget this object stands for, or nullptr while it has no window.
    [[nodiscard]] QWidget* widget() const { return m_widget.data(); }
    [[nodiscard]] bool hasWindow() const { return !m_widget.isNull(); }
    // The control's id in its dialog (0 for a dialog itself, and while there is no window).
    [[nodiscard]] int GetDlgCtrlID() const;

    // Texts are UTF-8. A multi-line edit separates its lines with "\r\n" both ways.
    [[nodiscard]] std::string GetWindowText() const;
    void SetWindowText(std::string_view text);

    // Both return the previous state: EnableWindow whether the window was disabled,
    // ShowWindow (SW_SHOW, SW_HIDE) whether it was visible.
    BOOL EnableWindow(BOOL enable);
    [[nodiscard]] BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int command);
    [[nodiscard]] BOOL IsWindowVisible() const;
    void SetFocus();
    // Repaints at once what needs repainting.
    void UpdateWindow();

    // The window's rectangle on the screen, and its client area (origin 0,0).
    [[nodiscard]] Rect GetWindowRect() const;
    [[nodiscard]] Rect GetClientRect() const;
    // Moves (x, y in the parent's client area) and sizes the window; SWP_NOMOVE keeps its place,
    // SWP_NOSIZE its size, SWP_NOZORDER its stacking (a framework window is never restacked
    // here, so it is accepted and changes nothing). For a drop-down combo box the height is that
    // of the control with its list dropped.
    BOOL SetWindowPos(const Window* insertAfter, int x, int y, int cx, int cy, UINT flags);
    // Marks the client area (or `rect` in it) for repainting; the paint follows as one update.
    // `erase` fills the background first, which widgets here always do.
    void InvalidateRect(const Rect* rect = nullptr, BOOL erase = TRUE);

    // The name assistive technology announces for the window.
    void SetAccessibleName(std::string_view name);
    // What the window's content means: its tooltip, and the same text as its description for
    // assistive technology. It changes nothing that the window shows.
    void SetExplanation(std::string_view text);
    [[nodiscard]] std::string GetExplanation() const;

    // The object bound to `widget`, or nullptr.
    [[nodiscard]] static Window* FromWidget(const QWidget* widget);

    // Run-time class information. A class that registers its own overrides GetRuntimeClass
    // with a static RuntimeClass naming its base's (e.g. &ui::PropertyPage::runtimeClass).
    [[nodiscard]] virtual const RuntimeClass* GetRuntimeClass() const { return &runtimeClass; }
    [[nodiscard]] bool IsKindOf(const RuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
    [[nodiscard]] bool IsKindOf(std::string_view className) const
    {
        return GetRuntimeClass()->IsDerivedFrom(className);
    }
    static const RuntimeClass runtimeClass;

protected:
    // Whether this kind of object can stand for `widget`; control classes accept only their
    // own kind of control.
    [[nodiscard]] virtual bool canAttach(const QWidget& widget) const;
    // Called once the object stands for its widget, and before it lets go of it.
    virtual void attached() {}
    virtual void detaching() {}

    // A handler for one of this control's own notifications, reflected back to it from its
    // parent: the parent then does not see the notification.
    template <class Derived> void MapReflected(int code, void (Derived::*handler)())
    {
        static_assert(std::is_base_of_v<Window, Derived>);
        m_reflected.addCommand<Window>(0, code, handler);
    }

private:
    friend class Dialog;
    friend class DataExchange;

    bool attach(QWidget* widget, int id);
    void detach();
    bool handleReflected(int code) { return m_reflected.dispatchCommand<Window>(*this, 0, code); }

    // A page holds dozens of control objects and a large bus thousands of pages, so an object
    // keeps no more than this; its id is kept with its window.
    QPointer<QWidget> m_widget;
    MessageMap m_reflected;
};

} // namespace ui
