// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/compare_page.h"

#include "browser/compare_colour.h"
#include "browser/compare_session.h"
#include "browser/data_display.h"
#include "browser/device_fields.h"
#include "browser/device_page.h"

#include "ui/device_context.h"
#include "ui/property_sheet.h"

#include <QPalette>
#include <QString>
#include <QWidget>

namespace browser {
namespace {

constexpr int kDumpList = 1026;
constexpr std::size_t kDumpLineBytes = 4;
// The first header field and the last; the bus, device and function fields among them have no
// place in the header and are never marked.
constexpr int kFirstField = 1001;
constexpr int kLastField = 1037;
constexpr const char* kWasPrefix = "was 0x";

QColor FromPacked(PackedColour colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// The field's own explanation, without the line of an earlier mark.
QString WithoutMark(const QString& text)
{
    if (!text.startsWith(QString::fromLatin1(kWasPrefix)))
        return text;
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    return end < 0 ? QString() : text.mid(end + 1);
}

void MarkField(QWidget& field, const std::optional<std::string>& was)
{
    const QString explanation = WithoutMark(field.toolTip());
    if (!was) {
        field.setPalette(QPalette());
        field.setToolTip(explanation);
        field.setAccessibleDescription(explanation);
        return;
    }
    QPalette palette = field.palette();
    const PackedColour window = ui::GetSysColor(ui::COLOR_WINDOW);
    palette.setColor(QPalette::Text, FromPacked(ChangedColour(window)));
    field.setPalette(palette);
    const QString mark = QString::fromStdString(*was);
    const QString text = explanation.isEmpty() ? mark : mark + QLatin1Char('\n') + explanation;
    field.setToolTip(text);
    field.setAccessibleDescription(text);
}

} // namespace

void MarkComparedFields(PCIData& page)
{
    ui::PropertySheet* sheet = page.GetSheet();
    const BusComparison* comparison = sheet != nullptr ? SheetComparison(*sheet) : nullptr;
    const std::optional<std::size_t> compared =
        comparison != nullptr ? ComparedFunctionOfPage(*sheet, sheet->GetPageIndex(&page)) : std::nullopt;
    // Without a comparison every mark goes.
    const std::size_t function = compared.value_or(0);
    for (int id = kFirstField; id <= kLastField; ++id) {
        const std::optional<HeaderPlace> place = HeaderFieldPlace(id);
        ui::Window* control = place ? page.GetDlgItem(id) : nullptr;
        if (control == nullptr || control->widget() == nullptr)
            continue;
        MarkField(*control->widget(),
                  compared ? comparison->wasText(function, place->offset, place->size) : std::nullopt);
    }
    auto* dump = dynamic_cast<CDataDisplay*>(page.GetDlgItem(kDumpList));
    if (dump == nullptr)
        return;
    if (!compared) {
        dump->SetLineMarker({});
        return;
    }
    // The comparison is looked up at each line drawn: one that ended can leave no line behind.
    dump->SetLineMarker([sheet, pageIndex = sheet->GetPageIndex(&page)](int line) -> std::optional<std::string> {
        const BusComparison* now = SheetComparison(*sheet);
        const auto at = now != nullptr ? ComparedFunctionOfPage(*sheet, pageIndex) : std::nullopt;
        if (!at)
            return std::nullopt;
        return now->wasText(*at, cfgsnap::kDeviceSpecificOffset + kDumpLineBytes * static_cast<std::size_t>(line),
                            kDumpLineBytes);
    });
}

void MarkShownDevicePages(ui::PropertySheet& sheet)
{
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        ui::PropertyPage* page = sheet.GetPage(i);
        if (page != nullptr && page->IsKindOf(&PCIData::runtimeClass) && page->hasWindow())
            MarkComparedFields(static_cast<PCIData&>(*page));
    }
}

} // namespace browser
