// SPDX-License-Identifier: GPL-2.0-or-later
// The device page's "Copy page": every field the page shows, as "Label: value" in the radix
// shown, then the dump's lines in the format shown.

#include "browser/device_page.h"

#include "browser/copy_commands.h"
#include "browser/copy_text.h"

#include <algorithm>
#include <array>

namespace {

constexpr unsigned kStringCopyPage = 382;
constexpr int kFormatCombo = 1027;
// Who the function is comes first: its names and its bus, device and function numbers.
constexpr std::array kIdentityFields = {1033, 1034, 1035, 1036, 1037};

} // namespace

void PCIData::addCopyPage()
{
    browser::AddCopyCommands(*widget(), {{kStringCopyPage, {}, [this] { return std::optional(pageText()); }}});
}

std::string PCIData::pageText()
{
    std::vector<browser::ShownField> fields;
    const auto add = [&](int id) {
        ui::Window* field = GetDlgItem(id);
        // A name the tables do not know is hidden, and not copied.
        if (field == nullptr || !field->IsWindowVisible())
            return;
        fields.push_back({field->widget()->accessibleName().toStdString(), field->GetWindowText()});
    };
    for (const int id : kIdentityFields)
        add(id);
    // The header's fields in the template's order, which is the order Tab takes through them.
    if (const res::DialogTemplate* layout = dialogTemplate()) {
        for (const res::ControlTemplate& control : layout->controls) {
            const bool identity =
                std::find(kIdentityFields.begin(), kIdentityFields.end(), control.id) != kIdentityFields.end();
            if (control.kind == res::ControlClass::Edit && !identity)
                add(control.id);
        }
    }
    add(kFormatCombo);
    return browser::CopiedPage(fields, controls().m_dump.GetLineTexts());
}
