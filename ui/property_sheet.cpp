// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/property_sheet.h"

#include "ui/detail/sheet_tabs.h"
#include "ui/detail/widget_text.h"
#include "ui/property_sheet_keys.h"
#include "ui/resources.h"
#include "ui/screen_room.h"

#include <QEvent>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace ui {
namespace {

// In dialog units, as the platform lays out its sheets.
constexpr int kMargin = 7;
constexpr int kButtonGap = 4;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

// Page windows follow the page area's growth: each keeps its own template's size plus what the
// area has gained over the size the sheet opened with.
class PageAreaWatch : public QObject {
public:
    PageAreaWatch(QWidget& area, std::function<void()> resized) : QObject(&area), m_resized(std::move(resized))
    {
        area.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            m_resized();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_resized;
};

} // namespace

const RuntimeClass PropertySheet::runtimeClass{"PropertySheet", &Dialog::runtimeClass};

PropertySheet::PropertySheet(unsigned captionId, Window* parent, unsigned startPage)
    : Dialog(0, parent), m_captionId(captionId), m_startPage(startPage)
{
}

PropertySheet::PropertySheet(std::string_view caption, Window* parent, unsigned startPage)
    : Dialog(0, parent), m_caption(caption), m_startPage(startPage)
{
}

PropertySheet::~PropertySheet()
{
    // The window goes first, with the pages' windows, while the pages still know the sheet.
    if (hasWindow())
        DestroyWindow();
    for (PropertyPage* page : m_pages) {
        if (page != nullptr)
            page->m_sheet = nullptr;
    }
}

std::string PropertySheet::caption() const
{
    if (m_captionId != 0)
        return LoadString(m_captionId).value_or(std::string());
    return m_caption;
}

void PropertySheet::AddPage(PropertyPage* page)
{
    if (page == nullptr || page->m_sheet != nullptr)
        return;
    page->m_sheet = this;
    page->m_sheetIndex = m_pages.size();
    m_pages.push_back(page);
    if (m_tabs && !m_closing)
        m_tabs->tabBar()->addTab(detail::toQtText(page->GetTitle()));
}

void PropertySheet::RemovePage(PropertyPage* page)
{
    const int index = GetPageIndex(page);
    if (index < 0)
        return;
    if (page->hasWindow()) {
        QPointer<QWidget> container = page->widget()->parentWidget();
        page->destroyPageWindow();
        delete container.data();
    }
    // The page may have deleted itself with its window, and so left the sheet already.
    if (static_cast<std::size_t>(index) < m_pages.size() && m_pages[static_cast<std::size_t>(index)] == page)
        forgetPage(page);
}

void PropertySheet::forgetPage(PropertyPage* page)
{
    const std::size_t index = page->m_sheetIndex;
    if (index >= m_pages.size() || m_pages[index] != page)
        return;
    page->m_sheet = nullptr;
    if (index + 1 == m_pages.size()) {
        // The last page, as when the owner releases pages from the end: no gap, no renumbering.
        m_pages.pop_back();
        while (!m_pages.empty() && m_pages.back() == nullptr) {
            m_pages.pop_back();
            --m_holes;
        }
    } else {
        m_pages[index] = nullptr;
        ++m_holes;
    }
    // While the sheet is up its tabs follow at once; while it closes they go with it.
    if (m_tabs && !m_closing) {
        compactPages();
        m_tabs->tabBar()->removeTab(static_cast<int>(index));
    }
}

void PropertySheet::compactPages() const
{
    if (m_holes == 0)
        return;
    std::erase(m_pages, nullptr);
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        m_pages[i]->m_sheetIndex = i;
    m_holes = 0;
}

PropertyPage* PropertySheet::GetPage(int index) const
{
    if (index < 0 || index >= GetPageCount())
        return nullptr;
    compactPages();
    return m_pages[static_cast<std::size_t>(index)];
}

int PropertySheet::GetPageIndex(const PropertyPage* page) const
{
    if (page == nullptr || page->m_sheet != this)
        return -1;
    compactPages();
    return static_cast<int>(page->m_sheetIndex);
}

int PropertySheet::GetActiveIndex() const
{
    return m_tabs ? m_tabs->currentIndex() : static_cast<int>(m_startPage);
}

BOOL PropertySheet::SetActivePage(int index)
{
    if (!m_tabs || m_closing || index < 0 || index >= m_tabs->count() || index >= GetPageCount())
        return FALSE;
    if (m_tabs->currentIndex() == index)
        showPage(index);
    else
        m_tabs->setCurrentIndex(index); // shows the page through the strip's report
    return TRUE;
}

void PropertySheet::showPage(int index)
{
    PropertyPage* page = GetPage(index);
    if (page == nullptr || !m_tabs || m_closing)
        return;
    if (!page->hasWindow()) {
        // The page's container is made with its window, the first time the page is shown.
        QPointer<QWidget> container = m_tabs->makePageContainer();
        if (!page->createPageWindow(*container)) {
            delete container.data();
            return;
        }
        keepButtonsLastInTabOrder();
    }
    QWidget* window = page->widget();
    if (window == nullptr)
        return;
    // The focus in a page that goes out of view moves to the strip, however the page was
    // changed (a key, a click, the program), as in a property sheet: a screen reader then reads
    // the tab of the page now shown. It moves before the page is hidden, which would otherwise
    // hand it on to the next control in the Tab order first.
    QWidget* leaving = m_tabs->shownPageContainer();
    QWidget* focus = m_tabs->window()->focusWidget();
    if (leaving != nullptr && leaving != window->parentWidget() && focus != nullptr && leaving->isAncestorOf(focus))
        m_tabs->tabBar()->setFocus(Qt::OtherFocusReason);
    m_tabs->showPageContainer(window->parentWidget());
    window->show();
}

void PropertySheet::keepButtonsLastInTabOrder()
{
    // Qt's Tab order is the order of creation, and a page's controls are made when the page is
    // first shown, after the sheet's buttons. The buttons move behind the newest page, so that
    // Tab goes from the strip through the page shown to the buttons, and Shift+Tab from a
    // page's first control back to the strip (pages out of view are skipped).
    QWidget* window = widget();
    if (window == nullptr)
        return;
    QWidget* last = window->previousInFocusChain();
    while (last != window && last->focusPolicy() == Qt::NoFocus)
        last = last->previousInFocusChain();
    for (const int id : {IDOK, IDCANCEL, ID_APPLY_NOW}) {
        Window* item = GetDlgItem(id);
        QWidget* button = item != nullptr ? item->widget() : nullptr;
        if (button == nullptr)
            continue;
        if (last != window && last != button)
            QWidget::setTabOrder(last, button);
        last = button;
    }
}

void PropertySheet::turnPage(int step)
{
    const int count = m_tabs ? m_tabs->count() : 0;
    if (count == 0)
        return;
    // Focus in the page that goes out of view moves to the strip with the page (showPage); a
    // sheet of one page shows the same page again, and the focus stays where it was.
    SetActivePage(((GetActiveIndex() + step) % count + count) % count);
    if (m_tabs->window()->focusWidget() == nullptr)
        m_tabs->tabBar()->setFocus(Qt::TabFocusReason);
}

res::Style PropertySheet::windowStyle() const
{
    // A sheet can be made larger than its pages' templates: the pages' growing controls take
    // the room.
    return res::WS_POPUP | res::WS_CAPTION | res::WS_SYSMENU | res::WS_THICKFRAME | res::WS_MAXIMIZEBOX;
}

QSize PropertySheet::pageGrowth() const
{
    if (!m_tabs)
        return {};
    return (m_tabs->size() - m_tabs->minimumSize()).expandedTo(QSize(0, 0));
}

void PropertySheet::fitPageWindow(PropertyPage& page)
{
    QWidget* window = page.widget();
    const res::DialogTemplate* layout = page.dialogTemplate();
    if (window == nullptr || layout == nullptr)
        return;
    const BaseUnits base = page.baseUnits();
    const QSize own(horizontalPixels(layout->cx, base), verticalPixels(layout->cy, base));
    page.resizePageWindow(own + pageGrowth());
}

void PropertySheet::fitPageWindows()
{
    for (PropertyPage* page : m_pages) {
        if (page != nullptr && page->hasWindow())
            fitPageWindow(*page);
    }
}

void PropertySheet::placeInitialFocus()
{
    PropertyPage* page = GetActivePage();
    if (page != nullptr && page->hasWindow() && page->focusFirst())
        return;
    if (m_tabs)
        m_tabs->tabBar()->setFocus(Qt::TabFocusReason);
}

BOOL PropertySheet::OnInitDialog()
{
    Dialog::OnInitDialog();
    if (GetPageCount() > 0)
        SetActivePage(std::min(static_cast<int>(m_startPage), GetPageCount() - 1));
    return TRUE;
}

void PropertySheet::buildContent(QWidget& window)
{
    const BaseUnits base = baseUnits();
    window.setWindowTitle(detail::toQtText(caption()));
    m_closing = false;
    compactPages();

    // Every page gets the room of the largest one.
    QSize pageSize(0, 0);
    for (PropertyPage* page : m_pages) {
        if (const res::DialogTemplate* layout = page->dialogTemplate())
            pageSize = pageSize.expandedTo(QSize(horizontalPixels(layout->cx, base), verticalPixels(layout->cy, base)));
    }

    auto* tabs = new detail::SheetTabs(&window);
    tabs->setObjectName(QStringLiteral("sheetTabs"));
    tabs->setAccessibleName(detail::toQtText(caption()));
    tabs->setPageSize(pageSize);
    std::vector<QString> titles;
    titles.reserve(m_pages.size());
    for (PropertyPage* page : m_pages)
        titles.push_back(detail::toQtText(page->GetTitle()));
    tabs->tabBar()->addTabs(titles);
    // The start page is shown by OnInitDialog, through SetActivePage.
    tabs->tabBar()->onCurrentChanged([this](int index) { showPage(index); });
    m_tabs = tabs;
    // Owned by the window, it goes with it.
    new detail::SheetKeys(window, [this](int step) { turnPage(step); });

    const int margin = horizontalPixels(kMargin, base);
    // The tab strip and the frame come on top of the page's own room. The page area scrolls
    // when the sheet is smaller than that, on a screen too small for it; it never gets smaller.
    const QSize tabsSize = tabs->sizeHint();
    tabs->setMinimumSize(tabsSize);
    auto* scroller = new QScrollArea(&window);
    scroller->setObjectName(QStringLiteral("sheetPageArea"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(true);
    scroller->setGeometry(margin, verticalPixels(kMargin, base), tabsSize.width(), tabsSize.height());
    scroller->setWidget(tabs);
    new PageAreaWatch(*tabs, [this] { fitPageWindows(); });

    const int buttonWidth = horizontalPixels(kButtonWidth, base);
    const int buttonHeight = verticalPixels(kButtonHeight, base);
    const int gap = horizontalPixels(kButtonGap, base);
    const int buttonsTop = scroller->geometry().bottom() + 1 + verticalPixels(kButtonGap, base);
    const int width = std::max(tabsSize.width() + 2 * margin, 3 * buttonWidth + 2 * gap + 2 * margin);
    struct SheetButton {
        int id;
        const char* text;
    };
    const SheetButton buttons[] = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}, {ID_APPLY_NOW, "&Apply"}};
    int left = width - margin - 3 * buttonWidth - 2 * gap;
    std::vector<QPushButton*> made;
    for (const SheetButton& definition : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(definition.text), &window);
        made.push_back(button);
        button->setObjectName(QStringLiteral("control%1").arg(definition.id));
        button->setGeometry(left, buttonsTop, buttonWidth, buttonHeight);
        button->setDefault(definition.id == IDOK);
        // Apply starts disabled, as on the platform; GetDlgItem(ID_APPLY_NOW) may enable it.
        button->setEnabled(definition.id != ID_APPLY_NOW);
        QObject::connect(button, &QPushButton::clicked, &window,
                         [this, button, id = definition.id] { notifyCommand(button, id, BN_CLICKED); });
        registerControl(definition.id, *button);
        left += buttonWidth + gap;
    }

    // The page area takes whatever room the sheet gains or, fitted to a small screen, lacks;
    // the buttons keep to the bottom right corner.
    const QSize layout(width, buttonsTop + buttonHeight + verticalPixels(kMargin, base));
    window.resize(layout);
    setLayoutSize(layout);
    followWindowGrowth(*scroller, kGrows);
    for (QPushButton* button : made)
        followWindowGrowth(*button, kMoves);
    const ScreenRoom room = ScreenRoomFor(window);
    const ScreenFit fit = FitToScreen(Extent{layout.width(), layout.height()}, room.frame, room.available);
    window.setMinimumSize(fit.minimum.width, fit.minimum.height);
    window.resize(fit.opening.width, fit.opening.height);
}

void PropertySheet::destroyChildWindows()
{
    // Pages may delete themselves as their windows go, and so leave gaps in m_pages: the walk
    // goes by position, and gaps are closed once, afterwards.
    m_closing = true;
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        PropertyPage* page = m_pages[i];
        if (page != nullptr && page->hasWindow())
            page->destroyPageWindow();
    }
}

} // namespace ui
