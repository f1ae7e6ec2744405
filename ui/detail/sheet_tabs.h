// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The tab strip and page area of a property sheet. A sheet of a large bus has a page, and so a
// tab, for each of tens of thousands of functions, so the strip keeps no widget or style
// object per tab: it keeps each tab's text and edges (a tab added costs O(1)), measures a tab
// once when its text, the font or the style changes, and paints only the tabs in view. It stays
// one row; scroll arrows at its right end move it when the tabs do not fit. Right to left, the
// strip is mirrored as the rest of the sheet is: the row starts at the right, the arrows stand
// at the left end.
//
// What a tab bar offers is kept: mnemonics in the texts ("&Index", Alt+I chooses the tab),
// Left and Right on the focused strip choose the neighbouring tab, a click chooses a tab, and
// assistive technology sees a page tab list with one named tab per page and the selected one.
// As with a tab bar, the strip is named after the chosen tab, and the chosen tab is told of as
// having the focus whenever the strip takes the focus or, while it has it, another tab is chosen.
//
// The page area under the strip holds page containers, each made when its page is first shown.

#include "ui/detail/sheet_tabs_layout.h"
#include "ui/detail/sheet_tabs_widths.h"

#include <QFontMetrics>
#include <QPointer>
#include <QString>
#include <QStyleOptionTab>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QToolButton;

namespace ui::detail {

class SheetTabBar : public QWidget {
public:
    explicit SheetTabBar(QWidget* parent = nullptr);
    ~SheetTabBar() override;

    [[nodiscard]] int count() const { return m_row.count(); }
    [[nodiscard]] QString tabText(int index) const;
    void setTabText(int index, const QString& text);
    // Tabs are added at the end; removing one moves every later tab (O(n)).
    void addTab(const QString& text);
    void addTabs(const std::vector<QString>& texts);
    void removeTab(int index);

    // -1 while there are no tabs. Choosing a tab brings it into view and reports it.
    [[nodiscard]] int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    void onCurrentChanged(std::function<void(int)> handler) { m_currentChanged = std::move(handler); }

    // The tab's rectangle in the strip, as it stands with the row scrolled (and mirrored right to
    // left); off the strip when the tab is scrolled out of view.
    [[nodiscard]] QRect tabRect(int index) const;
    [[nodiscard]] int tabAt(const QPoint& visualPosition) const;
    // Whether the tab lies whole inside the part of the strip that shows tabs.
    [[nodiscard]] bool isTabInView(int index) const;
    [[nodiscard]] int scrollOffset() const { return m_offset; }
    [[nodiscard]] QToolButton* leftArrow() const { return m_left; }
    [[nodiscard]] QToolButton* rightArrow() const { return m_right; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Measures tabs for the strip's font and style as they are when it is made.
    class Measure {
    public:
        explicit Measure(const SheetTabBar& bar);
        int operator()(const QString& text);

    private:
        const SheetTabBar& m_bar;
        QFontMetrics m_metrics;
        QStyleOptionTab m_option;
        int m_space = 0;
    };
    // The tab's width, measured once for all titles that come out alike (TabWidths).
    [[nodiscard]] int measure(const QString& text);
    void remeasure();
    // The width of the strip that shows tabs: all of it, less the arrows while they are shown.
    [[nodiscard]] int viewWidth() const;
    [[nodiscard]] int arrowWidth() const;
    // Where a rectangle of the row, laid out from the left, stands in the strip as shown.
    [[nodiscard]] QRect visual(const QRect& logical) const;
    void pointArrows();
    void scrollTo(int offset);
    void layoutArrows();
    void grabMnemonic(int index, const QString& text);
    void releaseMnemonic(int index);
    void announceCurrent();
    // Tells assistive technology that the chosen tab has the focus, while the strip has it.
    void announceFocusedTab();

    void appendText(const QString& text);
    // Tab `index`'s text, whatever the row holds meanwhile.
    [[nodiscard]] QString textOf(int index) const;

    // Every tab's text, one after the other in one string: tab i's runs from m_textEnds[i] to
    // m_textEnds[i + 1].
    QString m_textData;
    std::vector<int> m_textEnds{0};
    TabRow m_row;
    TabWidths m_widths;
    // Only tabs whose text has a mnemonic hold a shortcut: (shortcut id, tab).
    std::vector<std::pair<int, int>> m_mnemonics;
    int m_current = -1;
    int m_offset = 0;
    int m_tabHeight = 0;
    QToolButton* m_left;
    QToolButton* m_right;
    std::function<void(int)> m_currentChanged;
};

// The strip above a framed page area, sized for pages of one size.
class SheetTabs : public QWidget {
public:
    explicit SheetTabs(QWidget* parent);

    [[nodiscard]] SheetTabBar* tabBar() const { return m_bar; }
    [[nodiscard]] int count() const { return m_bar->count(); }
    [[nodiscard]] QString tabText(int index) const { return m_bar->tabText(index); }
    void setTabText(int index, const QString& text) { m_bar->setTabText(index, text); }
    [[nodiscard]] int currentIndex() const { return m_bar->currentIndex(); }
    void setCurrentIndex(int index) { m_bar->setCurrentIndex(index); }

    // Every page container gets this room.
    void setPageSize(const QSize& size);
    // A new, hidden container in the page area; the page area owns it.
    [[nodiscard]] QWidget* makePageContainer();
    // Shows `container` and hides the one shown before.
    void showPageContainer(QWidget* container);
    [[nodiscard]] QWidget* shownPageContainer() const { return m_shown.data(); }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] QRect pageRect() const;
    [[nodiscard]] int frameWidth() const;
    void layoutChildren();

    SheetTabBar* m_bar;
    QSize m_pageSize;
    QPointer<QWidget> m_shown;
};

} // namespace ui::detail
