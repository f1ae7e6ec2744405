// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/sheet_tabs.h"

#include "ui/detail/announce.h"
#include "ui/detail/sheet_tabs_accessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace ui::detail {
namespace {

QStyleOptionTab::TabPosition positionOf(int index, int count)
{
    if (count == 1)
        return QStyleOptionTab::OnlyOneTab;
    if (index == 0)
        return QStyleOptionTab::Beginning;
    if (index == count - 1)
        return QStyleOptionTab::End;
    return QStyleOptionTab::Middle;
}

} // namespace

SheetTabBar::SheetTabBar(QWidget* parent)
    : QWidget(parent), m_widths([this](std::u16string_view title) {
          return Measure(*this)(
              QString::fromRawData(reinterpret_cast<const QChar*>(title.data()), static_cast<qsizetype>(title.size())));
      }),
      m_left(new QToolButton(this)), m_right(new QToolButton(this))
{
    installSheetTabsAccessibility();
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pointArrows();
    for (QToolButton* arrow : {m_left, m_right}) {
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->hide();
    }
    QObject::connect(m_left, &QToolButton::clicked, this, [this] { scrollTo(m_row.stepLeft(m_offset, viewWidth())); });
    QObject::connect(m_right, &QToolButton::clicked, this,
                     [this] { scrollTo(m_row.stepRight(m_offset, viewWidth())); });
    remeasure();
}

SheetTabBar::~SheetTabBar() = default;

void SheetTabBar::pointArrows()
{
    // Right to left, the row starts at the right, so the arrow towards its start points right.
    // Each arrow is named by the way it points, as a tab bar names its arrows.
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    m_left->setArrowType(mirrored ? Qt::RightArrow : Qt::LeftArrow);
    m_left->setAccessibleName(mirrored ? QStringLiteral("Scroll Right") : QStringLiteral("Scroll Left"));
    m_right->setArrowType(mirrored ? Qt::LeftArrow : Qt::RightArrow);
    m_right->setAccessibleName(mirrored ? QStringLiteral("Scroll Left") : QStringLiteral("Scroll Right"));
}

QRect SheetTabBar::visual(const QRect& logical) const
{
    return QStyle::visualRect(layoutDirection(), rect(), logical);
}

int SheetTabBar::arrowWidth() const
{
    return style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
}

QString SheetTabBar::tabText(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return textOf(index);
}

QString SheetTabBar::textOf(int index) const
{
    const int start = m_textEnds[static_cast<std::size_t>(index)];
    return m_textData.mid(start, m_textEnds[static_cast<std::size_t>(index) + 1] - start);
}

SheetTabBar::Measure::Measure(const SheetTabBar& bar) : m_bar(bar), m_metrics(bar.fontMetrics())
{
    // One style option serves every tab: only the text differs.
    m_option.initFrom(&bar);
    m_option.shape = QTabBar::RoundedNorth;
    m_space = bar.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &m_option, &bar);
}

int SheetTabBar::Measure::operator()(const QString& text)
{
    m_option.text = text;
    const QSize content(m_metrics.size(Qt::TextShowMnemonic, text).width() + m_space, m_bar.m_tabHeight);
    return m_bar.style()->sizeFromContents(QStyle::CT_TabBarTab, &m_option, content, &m_bar).width();
}

int SheetTabBar::measure(const QString& text)
{
    return m_widths.width(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

void SheetTabBar::remeasure()
{
    QStyleOptionTab option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    const int space = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    const QSize content(0, fontMetrics().height() + space);
    m_tabHeight = 0;
    m_tabHeight = style()->sizeFromContents(QStyle::CT_TabBarTab, &option, content, this).height();
    m_row.clear();
    m_widths.forget();
    for (int index = 0; index < static_cast<int>(m_textEnds.size()) - 1; ++index)
        m_row.append(measure(textOf(index)));
    layoutArrows();
    updateGeometry();
    update();
}

void SheetTabBar::appendText(const QString& text)
{
    m_textData += text;
    m_textEnds.push_back(static_cast<int>(m_textData.size()));
}

void SheetTabBar::addTab(const QString& text)
{
    appendText(text);
    m_row.append(measure(text));
    grabMnemonic(count() - 1, text);
    layoutArrows();
    update();
    if (m_current < 0)
        setCurrentIndex(0);
}

void SheetTabBar::addTabs(const std::vector<QString>& texts)
{
    qsizetype length = m_textData.size();
    for (const QString& text : texts)
        length += text.size();
    m_textData.reserve(length);
    m_textEnds.reserve(m_textEnds.size() + texts.size());
    for (const QString& text : texts) {
        appendText(text);
        m_row.append(measure(text));
        grabMnemonic(count() - 1, text);
    }
    layoutArrows();
    update();
    if (m_current < 0 && count() > 0)
        setCurrentIndex(0);
}

void SheetTabBar::setTabText(int index, const QString& text)
{
    if (index < 0 || index >= count())
        return;
    releaseMnemonic(index);
    const auto at = static_cast<std::size_t>(index);
    const int start = m_textEnds[at];
    const int change = static_cast<int>(text.size()) - (m_textEnds[at + 1] - start);
    m_textData.replace(start, m_textEnds[at + 1] - start, text);
    for (std::size_t i = at + 1; i < m_textEnds.size(); ++i)
        m_textEnds[i] += change;
    m_row.setWidth(index, measure(text));
    grabMnemonic(index, text);
    layoutArrows();
    update();
}

void SheetTabBar::removeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    releaseMnemonic(index);
    for (auto& [id, tab] : m_mnemonics) {
        if (tab > index)
            --tab;
    }
    const auto at = static_cast<std::size_t>(index);
    const int start = m_textEnds[at];
    const int length = m_textEnds[at + 1] - start;
    m_textData.remove(start, length);
    m_textEnds.erase(m_textEnds.begin() + index + 1);
    for (std::size_t i = at + 1; i < m_textEnds.size(); ++i)
        m_textEnds[i] -= length;
    m_row.remove(index);
    layoutArrows();
    update();
    if (count() == 0) {
        m_current = -1;
        if (m_currentChanged)
            m_currentChanged(-1);
    } else if (index < m_current) {
        // The same tab stays chosen under its new index.
        --m_current;
        scrollTo(m_row.offsetToShow(m_current, m_offset, viewWidth()));
    } else if (index == m_current) {
        // The tab to the right takes its place, or the one to the left at the end.
        m_current = -1;
        setCurrentIndex(std::min(index, count() - 1));
    } else {
        scrollTo(m_offset);
    }
}

void SheetTabBar::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == m_current)
        return;
    m_current = index;
    scrollTo(m_row.offsetToShow(index, m_offset, viewWidth()));
    update();
    announceCurrent();
    if (m_currentChanged)
        m_currentChanged(index);
}

void SheetTabBar::announceCurrent()
{
    if (m_current < 0)
        return;
    if (hasFocus())
        announceFocusedTab();
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(m_current);
    announce(selection);
}

void SheetTabBar::announceFocusedTab()
{
    if (m_current < 0 || !hasFocus())
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(m_current);
    announce(focus);
}

QRect SheetTabBar::tabRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return visual(QRect(m_row.left(index) - m_offset, 0, m_row.width(index), m_tabHeight));
}

int SheetTabBar::tabAt(const QPoint& visualPosition) const
{
    const QPoint position = QStyle::visualPos(layoutDirection(), rect(), visualPosition);
    if (position.y() < 0 || position.y() >= m_tabHeight || position.x() < 0 || position.x() >= viewWidth())
        return -1;
    return m_row.indexAt(position.x() + m_offset);
}

bool SheetTabBar::isTabInView(int index) const
{
    if (index < 0 || index >= count())
        return false;
    return m_row.left(index) >= m_offset && m_row.right(index) <= m_offset + viewWidth();
}

int SheetTabBar::viewWidth() const
{
    return m_left->isVisibleTo(this) ? std::max(0, width() - 2 * arrowWidth()) : width();
}

void SheetTabBar::scrollTo(int offset)
{
    offset = std::clamp(offset, 0, m_row.maxOffset(viewWidth()));
    const bool moved = offset != m_offset;
    m_offset = offset;
    m_left->setEnabled(m_offset > 0);
    m_right->setEnabled(m_offset < m_row.maxOffset(viewWidth()));
    if (moved)
        update();
}

void SheetTabBar::layoutArrows()
{
    const bool needed = m_row.totalWidth() > width();
    const int arrow = arrowWidth();
    // At the row's end: the right end, or the left end right to left.
    if (needed) {
        m_right->setGeometry(visual(QRect(width() - arrow, 0, arrow, m_tabHeight)));
        m_left->setGeometry(visual(QRect(width() - 2 * arrow, 0, arrow, m_tabHeight)));
    }
    m_left->setVisible(needed);
    m_right->setVisible(needed);
    // The chosen tab stays in view as the strip changes.
    scrollTo(m_current >= 0 ? m_row.offsetToShow(m_current, m_offset, viewWidth()) : m_offset);
}

void SheetTabBar::grabMnemonic(int index, const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return;
    const QKeySequence key = QKeySequence::mnemonic(text);
    if (key.isEmpty())
        return;
    m_mnemonics.emplace_back(grabShortcut(key), index);
}

void SheetTabBar::releaseMnemonic(int index)
{
    const auto found = std::find_if(m_mnemonics.begin(), m_mnemonics.end(),
                                    [index](const std::pair<int, int>& entry) { return entry.second == index; });
    if (found == m_mnemonics.end())
        return;
    releaseShortcut(found->first);
    m_mnemonics.erase(found);
}

QSize SheetTabBar::sizeHint() const
{
    return {m_row.totalWidth(), m_tabHeight};
}

QSize SheetTabBar::minimumSizeHint() const
{
    const int arrowWidth = style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
    return {2 * arrowWidth, m_tabHeight};
}

bool SheetTabBar::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        const int id = static_cast<QShortcutEvent*>(event)->shortcutId();
        for (const auto& [shortcut, tab] : m_mnemonics) {
            if (shortcut == id) {
                setCurrentIndex(tab);
                return true;
            }
        }
    }
    return QWidget::event(event);
}

void SheetTabBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionTabBarBase base;
    base.initFrom(this);
    base.shape = QTabBar::RoundedNorth;
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    base.rect = QRect(0, m_tabHeight - overlap, width(), overlap);
    base.tabBarRect = QRect(0, 0, width(), m_tabHeight);
    if (m_current >= 0)
        base.selectedTabRect = tabRect(m_current);
    painter.drawPrimitive(QStyle::PE_FrameTabBarBase, base);

    const int view = viewWidth();
    painter.setClipRect(visual(QRect(0, 0, view, height())));
    const auto [first, last] = m_row.visibleRange(m_offset, view);
    const auto draw = [&](int index) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        option.rect = tabRect(index);
        option.text = tabText(index);
        option.position = positionOf(index, count());
        option.row = 0;
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (index == m_current) {
            option.state |= QStyle::State_Selected;
            if (hasFocus())
                option.state |= QStyle::State_HasFocus;
        }
        if (index + 1 == m_current)
            option.selectedPosition = QStyleOptionTab::NextIsSelected;
        else if (index - 1 == m_current)
            option.selectedPosition = QStyleOptionTab::PreviousIsSelected;
        painter.drawControl(QStyle::CE_TabBarTab, option);
    };
    // The chosen tab goes last, over its neighbours, as a tab bar draws it.
    for (int index = first; index < last; ++index) {
        if (index != m_current)
            draw(index);
    }
    if (m_current >= first && m_current < last)
        draw(m_current);
}

void SheetTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int index = tabAt(event->position().toPoint());
    if (index >= 0) {
        setCurrentIndex(index);
        scrollTo(m_row.offsetToShow(index, m_offset, viewWidth()));
    }
}

void SheetTabBar::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && count() > 0) {
        const bool forward = (event->key() == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft);
        setCurrentIndex(std::clamp(m_current + (forward ? 1 : -1), 0, count() - 1));
        return;
    }
    event->ignore();
}

void SheetTabBar::resizeEvent(QResizeEvent*)
{
    layoutArrows();
}

void SheetTabBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        remeasure();
    if (event->type() == QEvent::LayoutDirectionChange) {
        pointArrows();
        layoutArrows();
        update();
    }
    QWidget::changeEvent(event);
}

void SheetTabBar::focusInEvent(QFocusEvent*)
{
    update();
    // Qt tells of the strip's focus after this handler; the chosen page's tab is told of after
    // that, so that a screen reader, as with a tab bar, reads the page the user is on.
    QTimer::singleShot(0, this, [this] { announceFocusedTab(); });
}

void SheetTabBar::focusOutEvent(QFocusEvent*)
{
    update();
}

SheetTabs::SheetTabs(QWidget* parent) : QWidget(parent), m_bar(new SheetTabBar(this))
{
    m_bar->setObjectName(QStringLiteral("sheetTabBar"));
}

int SheetTabs::frameWidth() const
{
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
}

QRect SheetTabs::pageRect() const
{
    // The frame overlaps the strip's base line, as a tab widget's does.
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    const int top = m_bar->sizeHint().height() - overlap;
    return {0, top, width(), height() - top};
}

void SheetTabs::setPageSize(const QSize& size)
{
    m_pageSize = size;
    updateGeometry();
    layoutChildren();
}

QSize SheetTabs::sizeHint() const
{
    const int frame = 2 * frameWidth();
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    return {m_pageSize.width() + frame, m_bar->sizeHint().height() - overlap + m_pageSize.height() + frame};
}

QWidget* SheetTabs::makePageContainer()
{
    auto* container = new QWidget(this);
    container->hide();
    const int frame = frameWidth();
    container->setGeometry(pageRect().adjusted(frame, frame, -frame, -frame));
    return container;
}

void SheetTabs::showPageContainer(QWidget* container)
{
    if (container == m_shown)
        return;
    if (m_shown)
        m_shown->hide();
    m_shown = container;
    if (container != nullptr)
        container->show();
}

void SheetTabs::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    option.lineWidth = frameWidth();
    option.rect = pageRect();
    option.tabBarSize = m_bar->sizeHint().boundedTo(QSize(width(), m_bar->sizeHint().height()));
    if (m_bar->currentIndex() >= 0)
        option.selectedTabRect = m_bar->tabRect(m_bar->currentIndex());
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
}

void SheetTabs::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

void SheetTabs::layoutChildren()
{
    m_bar->setGeometry(0, 0, width(), m_bar->sizeHint().height());
    const int frame = frameWidth();
    const QRect content = pageRect().adjusted(frame, frame, -frame, -frame);
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && widget != m_bar)
            widget->setGeometry(content);
    }
}

} // namespace ui::detail
