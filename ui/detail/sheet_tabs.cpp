#include "ui/detail/sheet_tabs.h"

#include <QEvent>

#include <algorithm>

namespace ui::detail {

QSize SheetTabBar::tabSizeHint(int index) const
{
    if (index < 0)
        return QTabBar::tabSizeHint(index);
    if (static_cast<std::size_t>(index) >= m_sizes.size())
        m_sizes.resize(static_cast<std::size_t>(index) + 1);
    Measured& measured = m_sizes[static_cast<std::size_t>(index)];
    const QString text = tabText(index);
    if (!measured.size.isValid() || measured.text != text) {
        measured.text = text;
        measured.size = QTabBar::tabSizeHint(index);
    }
    return measured.size;
}

void SheetTabBar::tabInserted(int index)
{
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(m_sizes.size())));
    m_sizes.insert(m_sizes.begin() + static_cast<std::ptrdiff_t>(at), Measured{});
    QTabBar::tabInserted(index);
}

void SheetTabBar::tabRemoved(int index)
{
    if (index >= 0 && static_cast<std::size_t>(index) < m_sizes.size())
        m_sizes.erase(m_sizes.begin() + index);
    QTabBar::tabRemoved(index);
}

void SheetTabBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_sizes.assign(m_sizes.size(), Measured{});
    QTabBar::changeEvent(event);
}

SheetTabs::SheetTabs(QWidget* parent) : QTabWidget(parent)
{
    setTabBar(new SheetTabBar());
}

} // namespace ui::detail
