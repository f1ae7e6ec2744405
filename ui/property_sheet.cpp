#include "ui/property_sheet.h"

#include "ui/detail/sheet_tabs.h"
#include "ui/resources.h"

#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace ui {
namespace {

// In dialog units, as the platform lays out its sheets.
constexpr int kMargin = 7;
constexpr int kButtonGap = 4;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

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
    for (PropertyPage* page : m_pages)
        page->m_sheet = nullptr;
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
    m_pages.push_back(page);
}

void PropertySheet::RemovePage(PropertyPage* page)
{
    const int index = GetPageIndex(page);
    if (index < 0)
        return;
    if (page->hasWindow())
        page->destroyPageWindow();
    // The page may have deleted itself, and so left the sheet already.
    forgetPage(page);
    if (m_tabs && index < m_tabs->count())
        m_tabs->removeTab(index);
}

void PropertySheet::forgetPage(PropertyPage* page)
{
    const auto found = std::find(m_pages.begin(), m_pages.end(), page);
    if (found == m_pages.end())
        return;
    (*found)->m_sheet = nullptr;
    m_pages.erase(found);
}

PropertyPage* PropertySheet::GetPage(int index) const
{
    if (index < 0 || index >= GetPageCount())
        return nullptr;
    return m_pages[static_cast<std::size_t>(index)];
}

int PropertySheet::GetPageIndex(const PropertyPage* page) const
{
    const auto found = std::find(m_pages.begin(), m_pages.end(), page);
    return found == m_pages.end() ? -1 : static_cast<int>(found - m_pages.begin());
}

int PropertySheet::GetActiveIndex() const
{
    return m_tabs ? m_tabs->currentIndex() : static_cast<int>(m_startPage);
}

BOOL PropertySheet::SetActivePage(int index)
{
    if (!m_tabs || index < 0 || index >= m_tabs->count() || index >= GetPageCount())
        return FALSE;
    if (m_tabs->currentIndex() == index)
        showPage(index);
    else
        m_tabs->setCurrentIndex(index); // shows the page through currentChanged
    return TRUE;
}

void PropertySheet::showPage(int index)
{
    PropertyPage* page = GetPage(index);
    if (page == nullptr || !m_tabs)
        return;
    if (!page->hasWindow()) {
        QWidget* container = m_tabs->widget(index);
        if (container == nullptr || !page->createPageWindow(*container))
            return;
    }
    if (QWidget* window = page->widget())
        window->show();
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
    window.setWindowTitle(QString::fromStdString(caption()));

    // Every page gets the room of the largest one.
    QSize pageSize(0, 0);
    for (PropertyPage* page : m_pages) {
        if (const res::DialogTemplate* layout = page->dialogTemplate())
            pageSize = pageSize.expandedTo(QSize(horizontalPixels(layout->cx, base), verticalPixels(layout->cy, base)));
    }

    auto* tabs = new detail::SheetTabs(&window);
    tabs->setObjectName(QStringLiteral("sheetTabs"));
    tabs->setAccessibleName(QString::fromStdString(caption()));
    tabs->blockSignals(true);
    for (PropertyPage* page : m_pages) {
        auto* container = new QWidget();
        container->setMinimumSize(pageSize);
        tabs->addTab(container, QString::fromStdString(page->GetTitle()));
    }
    tabs->setCurrentIndex(-1);
    tabs->blockSignals(false);
    m_tabs = tabs;
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this](int index) { showPage(index); });

    const int margin = horizontalPixels(kMargin, base);
    // The tab bar and the frame come on top of the page's own room.
    const int frame = 2 * tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
    const QSize tabsSize =
        tabs->sizeHint().expandedTo(pageSize + QSize(frame, frame + tabs->tabBar()->sizeHint().height()));
    tabs->setGeometry(margin, verticalPixels(kMargin, base), tabsSize.width(), tabsSize.height());

    const int buttonWidth = horizontalPixels(kButtonWidth, base);
    const int buttonHeight = verticalPixels(kButtonHeight, base);
    const int gap = horizontalPixels(kButtonGap, base);
    const int buttonsTop = tabs->geometry().bottom() + 1 + verticalPixels(kButtonGap, base);
    const int width = std::max(tabsSize.width() + 2 * margin, 3 * buttonWidth + 2 * gap + 2 * margin);
    struct SheetButton {
        int id;
        const char* text;
    };
    const SheetButton buttons[] = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}, {ID_APPLY_NOW, "&Apply"}};
    int left = width - margin - 3 * buttonWidth - 2 * gap;
    for (const SheetButton& definition : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(definition.text), &window);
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
    window.setFixedSize(width, buttonsTop + buttonHeight + verticalPixels(kMargin, base));
}

void PropertySheet::destroyChildWindows()
{
    // A page may delete itself when its window has gone, and so leave m_pages.
    const std::vector<PropertyPage*> pages = m_pages;
    for (PropertyPage* page : pages) {
        if (GetPageIndex(page) >= 0 && page->hasWindow())
            page->destroyPageWindow();
    }
}

} // namespace ui
