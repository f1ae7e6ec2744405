// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/resources.h"

#include "res/string_table.h"

#include <QFile>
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
    // Every size the icon is drawn at, so that each place it shows (title bar, task switcher,
    // dock) picks a drawn image rather than a scaled one.
    for (const int size : {256, 128, 64, 48, 32, 24, 22, 16}) {
        const QString path = QStringLiteral(":/icons/%1-%2.png").arg(id).arg(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}

} // namespace ui
