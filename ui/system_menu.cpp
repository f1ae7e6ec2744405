// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/system_menu.h"

#include "ui/detail/widget_text.h"

#include "res/window_styles.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace ui {
namespace {

constexpr const char* kCommandProperty = "ui_systemCommand";

QAction* findCommand(QMenu& menu, UINT id)
{
    for (QAction* action : menu.actions()) {
        if (action->property(kCommandProperty).toUInt() == id && !action->isSeparator())
            return action;
    }
    return nullptr;
}

} // namespace

SystemMenu::SystemMenu(QWidget& window, std::uint32_t styleBits, CommandSink sink)
    : m_window(&window), m_menu(new QMenu(&window)), m_style(styleBits), m_sink(std::move(sink))
{
    m_menu->setObjectName(QStringLiteral("systemMenu"));
    m_menu->setAccessibleName(QStringLiteral("System"));
    AppendMenu(MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(MF_STRING, SC_MOVE, "&Move");
    AppendMenu(MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(MF_SEPARATOR);
    AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    QObject::connect(m_menu, &QMenu::aboutToShow, m_menu, [this] { updateStates(); });
    updateStates();
}

SystemMenu::~SystemMenu()
{
    delete m_menu.data();
}

BOOL SystemMenu::AppendMenu(UINT flags, UINT id, std::string_view text)
{
    if (m_menu.isNull())
        return FALSE;
    if ((flags & MF_SEPARATOR) != 0) {
        m_menu->addSeparator();
        return TRUE;
    }
    if (text.empty())
        return FALSE;
    QAction* action = m_menu->addAction(detail::toQtText(text));
    action->setProperty(kCommandProperty, id);
    action->setEnabled((flags & (MF_GRAYED | MF_DISABLED)) == 0);
    // The menu has closed by the time an item triggers, so the handler may run a modal
    // dialog of its own.
    QObject::connect(action, &QAction::triggered, m_menu, [this, id] {
        if (m_sink)
            m_sink(id);
    });
    return TRUE;
}

int SystemMenu::GetMenuItemCount() const
{
    return m_menu.isNull() ? 0 : static_cast<int>(m_menu->actions().size());
}

void SystemMenu::updateStates()
{
    if (m_menu.isNull() || m_window.isNull())
        return;
    const bool minimized = m_window->isMinimized();
    const bool maximized = m_window->isMaximized();
    if (QAction* restore = findCommand(*m_menu, SC_RESTORE))
        restore->setEnabled(minimized || maximized);
    if (QAction* move = findCommand(*m_menu, SC_MOVE))
        move->setEnabled(!minimized && !maximized);
    if (QAction* minimize = findCommand(*m_menu, SC_MINIMIZE))
        minimize->setEnabled(!minimized && (m_style & res::WS_MINIMIZEBOX) != 0);
    if (QAction* maximize = findCommand(*m_menu, SC_MAXIMIZE))
        maximize->setEnabled(!maximized && (m_style & res::WS_MAXIMIZEBOX) != 0);
}

void SystemMenu::popup(const QPoint& globalPos)
{
    if (!m_menu.isNull())
        m_menu->popup(globalPos);
}

} // namespace ui
