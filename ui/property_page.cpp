// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/property_page.h"

#include "ui/property_sheet.h"
#include "ui/resources.h"

#include <QWidget>

namespace ui {

const RuntimeClass PropertyPage::runtimeClass{"PropertyPage", &Dialog::runtimeClass};

PropertyPage::PropertyPage(unsigned templateId, unsigned captionId) : Dialog(templateId), m_captionId(captionId) {}

PropertyPage::PropertyPage(const res::DialogTemplate& dialogTemplate, unsigned captionId)
    : Dialog(dialogTemplate), m_captionId(captionId)
{
}

PropertyPage::~PropertyPage()
{
    if (m_sheet != nullptr)
        m_sheet->forgetPage(this);
}

void PropertyPage::SetTitle(const char* title)
{
    m_title = title;
    if (title != nullptr)
        m_flags |= PSP_USETITLE;
    else
        m_flags &= ~PSP_USETITLE;
}

bool PropertyPage::createPageWindow(QWidget& container)
{
    if (!CreateChildWindow(container))
        return false;
    // A sheet made larger before the page was first shown gives it its share at once.
    if (m_sheet != nullptr)
        m_sheet->fitPageWindow(*this);
    return true;
}

void PropertyPage::resizePageWindow(const QSize& size)
{
    QWidget* window = widget();
    if (window == nullptr)
        return;
    window->resize(size);
    layoutFollowers();
}

std::string PropertyPage::GetTitle() const
{
    if ((m_flags & PSP_USETITLE) != 0 && m_title != nullptr)
        return m_title;
    if (m_captionId != 0) {
        if (std::optional<std::string> caption = LoadString(m_captionId))
            return *caption;
    }
    const res::DialogTemplate* page = dialogTemplate();
    return page != nullptr && page->caption != nullptr ? page->caption : "";
}

} // namespace ui
