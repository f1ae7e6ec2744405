// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A dialog built from a template in res/: its window is created by DoModal (or, for a
// property page, by its sheet), every control of the template is created with it, and the
// dialog's control objects are bound to them in DoDataExchange, which the base OnInitDialog
// runs. When the window goes, OnDestroy runs while the controls still exist, then the control
// objects lose their windows, then PostNcDestroy runs, the object's last hook (a page may
// delete itself there).
//
// Handlers are mapped in the subclass's constructor:
//     MapCommand(1046, ui::BN_CLICKED, &CMyDialog::OnBrowse);
//     MapCommand(1044, ui::EN_CHANGE, &CMyDialog::OnPathChanged);
//     MapNotify(1040, ui::TVN_SELCHANGED, &CMyDialog::OnSelchanged);
//     MapMessage(UWM_RUN, &CMyDialog::OnRun);
// A click on IDOK or IDCANCEL without a mapped handler runs OnOK or OnCancel; Enter clicks the
// default push button (IDOK when there is none), Escape and the close box give IDCANCEL.

#include "ui/data_exchange.h"
#include "ui/dialog_units.h"
#include "ui/growth.h"
#include "ui/system_menu.h"
#include "ui/window.h"

#include "res/dialog_template.h"

#include <QIcon>
#include <QPointer>
#include <QSize>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class QEventLoop;
class QPaintEvent;

namespace ui {

namespace detail {
class DialogWidget;
class ChildDialogWidget;
} // namespace detail

class Dialog : public Window {
public:
    // `parent` owns the dialog's window; without one the owner is the active modal window or,
    // when none is up, the application's main window if it is shown.
    explicit Dialog(unsigned templateId, Window* parent = nullptr);
    // A dialog on a template that is not one of the application's resources (tests build
    // dialogs of every control kind this way). The template must outlive the dialog.
    explicit Dialog(const res::DialogTemplate& dialogTemplate, Window* parent = nullptr);
    ~Dialog() override;

    // Creates the window, runs OnInitDialog, shows it and runs a nested modal loop (the owner
    // takes no input meanwhile) until EndDialog; destroys the window and returns the end code.
    // -1 when the template is missing or the dialog already has a window.
    int DoModal();
    // Ends the modal loop with `result`; the window is hidden at once and destroyed when
    // DoModal returns.
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // System commands: the default processing restores, moves, minimises, maximises or
    // closes (IDCANCEL) the window; other commands are ignored.
    virtual void OnSysCommand(UINT id, LPARAM lParam);

    // Runs DoDataExchange. The data exchange here only binds, so the direction is not used.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // The window menu; nullptr while there is no window, and for child dialogs.
    [[nodiscard]] SystemMenu* GetSystemMenu(BOOL revert = FALSE);
    // The big (32x32) and small (16x16) icon; the window shows both.
    void SetIcon(const QIcon& icon, BOOL bigIcon);
    [[nodiscard]] QIcon GetIcon(BOOL bigIcon) const;
    [[nodiscard]] BOOL IsIconic() const;

    // Posts a message: the mapped handler receives wParam and lParam when the event loop
    // delivers it. FALSE while there is no window. SendMessage runs the handler at once and
    // returns its result (0 when no handler is mapped); WM_SYSCOMMAND goes to OnSysCommand,
    // WM_COMMAND (id in the low word, code in the high word) to the command handlers.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The control `id`: the object bound to it, or an object of the framework's that lasts as
    // long as the window. nullptr when there is no such control.
    [[nodiscard]] Window* GetDlgItem(int id);
    void SetDlgItemText(int id, std::string_view text);
    [[nodiscard]] std::string GetDlgItemText(int id);
    // Checks radio button `check` and clears every other radio button from `first` to `last`.
    void CheckRadioButton(int first, int last, int check);

    // How the controls share the room when the window is larger than its layout (a page's window
    // grows with its sheet): each control named in `controls` as its Growth says, every other
    // control of the template as `others` says. Called once the controls are up (OnInitDialog),
    // while they stand where the template puts them.
    void FollowWindowGrowth(std::initializer_list<std::pair<int, unsigned>> controls, unsigned others = kStays);

    [[nodiscard]] unsigned templateId() const { return m_templateId; }
    [[nodiscard]] Window* GetParent() const { return m_parent; }
    // Base units of the dialog's font; zero while there is no window.
    [[nodiscard]] BaseUnits baseUnits() const { return m_baseUnits; }
    // The template the window is built from (nullptr for a sheet, or before the first window).
    [[nodiscard]] const res::DialogTemplate* dialogTemplate() const;

    static const RuntimeClass runtimeClass;
    [[nodiscard]] const RuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

protected:
    virtual void DoDataExchange(DataExchange& dx);
    virtual void OnDestroy() {}
    virtual void PostNcDestroy() {}

    template <class Derived> void MapCommand(int id, int code, void (Derived::*handler)())
    {
        static_assert(std::is_base_of_v<Dialog, Derived>);
        m_handlers.addCommand<Dialog>(id, code, handler);
    }
    template <class Derived> void MapNotify(int id, int code, void (Derived::*handler)(const NotifyHeader&, LRESULT*))
    {
        static_assert(std::is_base_of_v<Dialog, Derived>);
        m_handlers.addNotify<Dialog>(id, code, handler);
    }
    template <class Derived> void MapMessage(UINT message, LRESULT (Derived::*handler)(WPARAM, LPARAM))
    {
        static_assert(std::is_base_of_v<Dialog, Derived>);
        m_handlers.addMessage<Dialog>(message, handler);
    }

    // For property pages: creates the window as a child of `parent` and runs OnInitDialog.
    bool CreateChildWindow(QWidget& parent);
    // Destroys the window with its hooks (nothing when there is none).
    void DestroyWindow();

    // A control the framework made for the window outside the template (a sheet's buttons):
    // it is then reached by id like the template's controls.
    void registerControl(int id, QWidget& control);
    // Such a control follows the window's growth as `growth` says, from where it stands now.
    void followWindowGrowth(QWidget& control, unsigned growth);
    // The size the window's layout is made for, from which its growth counts: the template's,
    // unless the window lays itself out (a sheet sets it in buildContent).
    void setLayoutSize(const QSize& size);
    [[nodiscard]] QSize layoutSize() const { return m_layoutSize; }
    // Puts every control that follows the window's growth where the window's size puts it. A
    // window's resize does it; a hidden window hears of its resize only once shown, so whoever
    // resizes one may want it done at once.
    void layoutFollowers();
    // The window's style: the template's, or for a window without one a plain captioned popup.
    [[nodiscard]] virtual res::Style windowStyle() const;
    // Hands a command from such a control to the dialog's handlers.
    void notifyCommand(QWidget* from, int id, int code) { routeCommand(from, id, code); }
    // Puts the focus where a dialog that returned TRUE from OnInitDialog gets it once shown:
    // by default on the first control that takes the focus with Tab.
    virtual void placeInitialFocus() { focusFirstControl(); }
    // Focuses the first visible, enabled control that takes the focus with Tab; false if none.
    bool focusFirstControl();
    // Runs while the window is being destroyed, after OnDestroy and before the controls go:
    // a sheet destroys its pages' windows here.
    virtual void destroyChildWindows() {}
    // Paints the window: by default what Qt paints. The window's paint event is then in
    // progress, so a PaintDC may be opened on it.
    virtual void OnPaint();
    // The default processing of a message nothing else handles (WM_ICONERASEBKGND, with a
    // DeviceContext::handle() as wParam, erases the client area with the window's background).
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    // The window's content: by default every control of the template. A dialog whose window
    // is laid out by the framework itself (a property sheet) builds it here instead.
    virtual void buildContent(QWidget& window);

private:
    friend class DataExchange;
    friend class detail::DialogWidget;
    friend class detail::ChildDialogWidget;

    bool createWindow(QWidget* parent, bool child);
    QWidget* controlWidget(int id) const;
    bool bindControl(int id, Window& control);
    QWidget* ownerWidget() const;

    // From the window and its controls.
    void routeCommand(QWidget* from, int id, int code);
    void routeNotify(QWidget* from, NotifyHeader& header, LRESULT* result);
    void handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void handleEnter();
    void handlePaint(QPaintEvent* event, const std::function<void()>& defaultPaint);
    friend class PaintDC;
    void popupSystemMenu(const QPoint& globalPos);

    unsigned m_templateId;
    Window* m_parent;
    const res::DialogTemplate* m_givenTemplate = nullptr;
    const res::DialogTemplate* m_template = nullptr;
    BaseUnits m_baseUnits;
    MessageMap m_handlers;
    std::vector<std::pair<int, QPointer<QWidget>>> m_controls;
    struct Follower {
        QPointer<QWidget> control;
        Placement opening;
        unsigned growth;
    };
    std::vector<Follower> m_followers;
    QSize m_layoutSize;
    std::map<int, std::unique_ptr<Window>> m_plainItems;
    std::unique_ptr<SystemMenu> m_systemMenu;
    QIcon m_bigIcon;
    QIcon m_smallIcon;
    QEventLoop* m_loop = nullptr;
    QPaintEvent* m_paintEvent = nullptr;
    std::function<void()> m_defaultPaint;
    int m_result = -1;
    bool m_ended = false;
};

} // namespace ui
