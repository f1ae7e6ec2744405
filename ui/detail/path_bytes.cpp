// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/path_bytes.h"

#include <QFile>
#include <QStringList>

#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace ui::detail {
namespace {

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The name in `folder` that Qt shows as `shown`, or nothing.
std::string MatchInFolder(const std::string& folder, const QString& shown)
{
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "/" : folder.c_str()));
    if (!dir)
        return {};
    while (const dirent* entry = ::readdir(dir.get())) {
        if (QFile::decodeName(entry->d_name) == shown)
            return entry->d_name;
    }
    return {};
}

} // namespace

QString pathToQt(std::string_view path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string pathFromQt(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    std::string whole(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    if (Exists(whole) || !path.startsWith(QLatin1Char('/')))
        return whole;
    std::string resolved;
    for (const QString& component : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QByteArray utf8 = QFile::encodeName(component);
        std::string next = resolved + "/" + std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        if (!Exists(next)) {
            const std::string match = MatchInFolder(resolved, component);
            if (match.empty())
                return whole;
            next = resolved + "/" + match;
        }
        resolved = std::move(next);
    }
    return resolved.empty() ? whole : resolved;
}

} // namespace ui::detail
