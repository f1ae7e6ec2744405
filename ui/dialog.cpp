// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialog.h"

#include "ui/application.h"
#include "ui/detail/control_factory.h"
#include "ui/detail/dialog_widget.h"
#include "ui/detail/widget_text.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>

namespace ui {
namespace {

constexpr int kIconSize = 32;
constexpr int kSmallIconSize = 16;

} // namespace

const RuntimeClass Dialog::runtimeClass{"Dialog", &Window::runtimeClass};

Dialog::Dialog(unsigned templateId, Window* parent) : m_templateId(templateId), m_parent(parent) {}

Dialog::Dialog(const res::DialogTemplate& dialogTemplate, Window* parent)
    : m_templateId(dialogTemplate.id), m_parent(parent), m_givenTemplate(&dialogTemplate)
{
}

Dialog::~Dialog()
{
    // The subclass is gone by now, so no hook runs for a window that is still up.
    QWidget* window = widget();
    if (window == nullptr)
        return;
    if (auto* top = dynamic_cast<detail::DialogWidget*>(window))
        top->disown();
    if (auto* child = dynamic_cast<detail::ChildDialogWidget*>(window))
        child->disown();
    m_systemMenu.reset();
    m_plainItems.clear();
    detach();
    delete window;
}

QWidget* Dialog::ownerWidget() const
{
    if (m_parent != nullptr && m_parent->widget() != nullptr)
        return m_parent->widget()->window();
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (Application* application = Application::instance()) {
        Window* main = application->GetMainWindow();
        if (main != nullptr && main != this && main->widget() != nullptr && main->widget()->isVisible())
            return main->widget()->window();
    }
    return nullptr;
}

bool Dialog::createWindow(QWidget* parent, bool child)
{
    if (hasWindow())
        return false;
    m_template = m_givenTemplate ? m_givenTemplate : res::FindDialogTemplate(m_templateId);
    if (m_template == nullptr && m_templateId != 0) {
        qWarning("ui: no dialog template %u", m_templateId);
        return false;
    }
    QWidget* window = nullptr;
    if (child)
        window = new detail::ChildDialogWidget(*this, parent);
    else
        window = new detail::DialogWidget(*this, parent);
    window->setObjectName(QStringLiteral("dialog%1").arg(m_templateId));

    const QFont font =
        m_template ? templateFont(m_template->fontName, m_template->pointSize) : templateFont("MS Sans Serif", 8);
    window->setFont(font);
    m_baseUnits = baseUnitsOf(QFontMetrics(font));
    attach(window, 0);

    const res::Style style = windowStyle();
    if (!child) {
        Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        if (style & res::WS_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & res::WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        if (style & res::WS_MAXIMIZEBOX)
            flags |= Qt::WindowMaximizeButtonHint;
        window->setWindowFlags(flags);
    }
    if (m_template) {
        window->setWindowTitle(detail::toQtText(m_template->caption ? m_template->caption : ""));
        const QSize client(horizontalPixels(m_template->cx, m_baseUnits), verticalPixels(m_template->cy, m_baseUnits));
        m_layoutSize = client;
        if (!child && (style & res::WS_THICKFRAME) == 0)
            window->setFixedSize(client);
        else
            window->resize(client);
    }
    buildContent(*window);
    if (!child && (style & res::WS_SYSMENU) != 0)
        m_systemMenu = std::make_unique<SystemMenu>(*window, style, [this](UINT id) { OnSysCommand(id, 0); });
    if (!m_bigIcon.isNull() || !m_smallIcon.isNull())
        SetIcon(m_bigIcon.isNull() ? m_smallIcon : m_bigIcon, !m_bigIcon.isNull());
    return true;
}

void Dialog::buildContent(QWidget& window)
{
    if (m_template == nullptr)
        return;
    detail::ControlSinks sinks;
    sinks.command = [this](QWidget* from, int id, int code) { routeCommand(from, id, code); };
    sinks.notify = [this](QWidget* from, NotifyHeader& header) {
        LRESULT result = 0;
        routeNotify(from, header, &result);
        return result;
    };
    m_controls = detail::createControls(*m_template, window, m_baseUnits, sinks);
}

res::Style Dialog::windowStyle() const
{
    return m_template ? m_template->style : (res::WS_POPUP | res::WS_CAPTION | res::WS_SYSMENU);
}

void Dialog::FollowWindowGrowth(std::initializer_list<std::pair<int, unsigned>> controls, unsigned others)
{
    for (const auto& [id, control] : m_controls) {
        if (!control)
            continue;
        unsigned growth = others;
        for (const auto& [named, rule] : controls) {
            if (named == id)
                growth = rule;
        }
        if (growth != kStays)
            followWindowGrowth(*control, growth);
    }
}

void Dialog::followWindowGrowth(QWidget& control, unsigned growth)
{
    const QRect at = control.geometry();
    m_followers.push_back(Follower{&control, Placement{at.x(), at.y(), at.width(), at.height()}, growth});
    layoutFollowers();
}

void Dialog::setLayoutSize(const QSize& size)
{
    m_layoutSize = size;
    layoutFollowers();
}

void Dialog::layoutFollowers()
{
    const QWidget* window = widget();
    if (window == nullptr || !m_layoutSize.isValid())
        return;
    const Extent extra{window->width() - m_layoutSize.width(), window->height() - m_layoutSize.height()};
    for (const Follower& follower : m_followers) {
        if (!follower.control)
            continue;
        const Placement placed = FollowGrowth(follower.opening, follower.growth, extra);
        follower.control->setGeometry(placed.x, placed.y, placed.width, placed.height);
    }
}

void Dialog::registerControl(int id, QWidget& control)
{
    m_controls.emplace_back(id, &control);
}

int Dialog::DoModal()
{
    if (hasWindow())
        return -1;
    if (!createWindow(ownerWidget(), false))
        return -1;
    m_ended = false;
    m_result = -1;
    QPointer<QWidget> window = widget();
    window->setWindowModality(Qt::ApplicationModal);

    const BOOL focusFirst = OnInitDialog();
    if (!m_ended && window) {
        window->show();
        window->raise();
        window->activateWindow();
        if (focusFirst)
            placeInitialFocus();
        // Our own loop rather than QDialog::exec: hiding the dialog while it runs (as the startup
        // dialog does while its browser sheet is up) must not end it.
        QEventLoop loop;
        m_loop = &loop;
        QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
        if (!m_ended)
            loop.exec(QEventLoop::DialogExec);
        m_loop = nullptr;
    }
    const int result = m_result;
    // PostNcDestroy may delete the object; nothing of it is touched afterwards.
    DestroyWindow();
    return result;
}

bool Dialog::focusFirstControl()
{
    for (const auto& [id, control] : m_controls) {
        if (control && (control->focusPolicy() & Qt::TabFocus) && control->isVisible() && control->isEnabled()) {
            control->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

bool Dialog::CreateChildWindow(QWidget& parent)
{
    if (!createWindow(&parent, true))
        return false;
    OnInitDialog();
    return true;
}

void Dialog::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    QWidget* window = widget();
    if (window != nullptr && window->isWindow())
        window->hide();
    if (m_loop != nullptr)
        m_loop->exit(0);
}

void Dialog::DestroyWindow()
{
    QWidget* window = widget();
    if (window == nullptr)
        return;
    OnDestroy();
    destroyChildWindows();
    m_systemMenu.reset();
    for (const auto& [id, control] : m_controls) {
        if (Window* object = Window::FromWidget(control))
            object->detach();
    }
    m_plainItems.clear();
    m_controls.clear();
    m_followers.clear();
    m_layoutSize = QSize();
    if (auto* top = dynamic_cast<detail::DialogWidget*>(window))
        top->disown();
    if (auto* child = dynamic_cast<detail::ChildDialogWidget*>(window))
        child->disown();
    detach();
    delete window;
    PostNcDestroy();
}

BOOL Dialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void Dialog::DoDataExchange(DataExchange&) {}

BOOL Dialog::UpdateData(BOOL)
{
    if (!hasWindow())
        return FALSE;
    DataExchange exchange(*this);
    DoDataExchange(exchange);
    return TRUE;
}

void Dialog::OnOK()
{
    EndDialog(IDOK);
}

void Dialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void Dialog::SetIcon(const QIcon& icon, BOOL bigIcon)
{
    (bigIcon ? m_bigIcon : m_smallIcon) = icon;
    QWidget* window = widget();
    if (window == nullptr || !window->isWindow())
        return;
    QIcon shown;
    if (!m_bigIcon.isNull())
        shown.addPixmap(m_bigIcon.pixmap(kIconSize, kIconSize));
    if (!m_smallIcon.isNull())
        shown.addPixmap(m_smallIcon.pixmap(kSmallIconSize, kSmallIconSize));
    window->setWindowIcon(shown);
}

QIcon Dialog::GetIcon(BOOL bigIcon) const
{
    return bigIcon ? m_bigIcon : m_smallIcon;
}

BOOL Dialog::IsIconic() const
{
    const QWidget* window = widget();
    return window != nullptr && window->isMinimized() ? TRUE : FALSE;
}

const res::DialogTemplate* Dialog::dialogTemplate() const
{
    if (m_template != nullptr)
        return m_template;
    return m_givenTemplate ? m_givenTemplate : res::FindDialogTemplate(m_templateId);
}

void Dialog::OnPaint()
{
    if (m_defaultPaint)
        m_defaultPaint();
}

void Dialog::handlePaint(QPaintEvent* event, const std::function<void()>& defaultPaint)
{
    QPaintEvent* outerEvent = m_paintEvent;
    std::function<void()> outerDefault = m_defaultPaint;
    m_paintEvent = event;
    m_defaultPaint = defaultPaint;
    OnPaint();
    m_paintEvent = outerEvent;
    m_defaultPaint = outerDefault;
}

} // namespace ui
