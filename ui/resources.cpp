// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/resources.h"

#include "res/string_table.h"
#include "ui/detail/start_ahead.h"

#include <QPixmap>
#include <QString>

namespace ui {

std::optional<std::string> LoadString(unsigned id)
{
    const std::optional<std::string_view> text = res::FindString(id);
    if (!text)
        return std::nullopt;
    return std::string(*text);
}

QIcon LoadIcon(unsigned id)
{
    QIcon icon;
    // Decoded while Qt came up, when the start asked for it.
    if (detail::StartAhead* ahead = detail::StartAhead::current()) {
        if (const detail::IconImages* images = ahead->icon(id)) {
            for (const auto& [size, image] : *images)
                icon.addPixmap(QPixmap::fromImage(image));
            return icon;
        }
    }
    for (const auto& [size, path] : detail::IconFiles(id))
        icon.addFile(path, QSize(size, size));
    return icon;
}

} // namespace ui
